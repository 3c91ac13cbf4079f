#include "sim/harness.h"

#include <type_traits>

#include "game/trace.h"

namespace tw {

Harness::Harness(const HarnessOptions& options, Surfaces& surfaces) : Harness(options, surfaces, seeded_) {}

Harness::Harness(const HarnessOptions& options, Surfaces& surfaces, Random& random)
    : options_(options), seeded_(options.seed), random_(random) {
  tick_.now = options.startTick;
  game_ = std::make_unique<Game>(Services{tick_, keys_, random_, sound_, surfaces, options.programFolder});
  game_->ProgramStart();
}

void Harness::WriteTrace(std::ostream* trace, bool frameLine) {
  // Without a trace the sound calls stay in the log for whoever reads it.
  if (!trace) return;
  const auto sounds = sound_.TakeLog();
  if (changes_) {
    const std::string label = frameLine ? std::to_string(game_->FramesRun()) : "L" + std::to_string(line_);
    changes_->Write(*trace, *game_, label, tick_.now, sounds, refusals_, frameLine);
    refusals_.clear();
    return;
  }
  std::optional<uint64_t> frame;
  if (frameLine) frame = game_->FramesRun();
  *trace << TraceLine(*game_, frame, tick_.now, sounds, refusals_) << '\n';
  refusals_.clear();
}

void Harness::Wait(uint32_t ms, std::ostream* trace) {
  // Everything due inside the wait runs at its own time: frames, the steps
  // of a timed sequence, one after another.
  uint32_t left = ms;
  int idle = 0;
  while (!game_->QuitRequested()) {
    const int due = game_->NextWakeDelay();
    if (due < 0 || static_cast<uint32_t>(due) > left) break;
    // Something due at once that does not move on (no frame, nothing
    // changes) must not hold the wait for ever.
    if (due == 0 && ++idle > 16) break;
    if (due > 0) idle = 0;
    left -= static_cast<uint32_t>(due);
    Advance(static_cast<uint32_t>(due), trace);
  }
  tick_.now += left;
}

void Harness::SetKey(Key key, bool down) {
  if (down)
    keys_.keys.Press(key, game_->InPlay());
  else
    keys_.keys.Release(key);
}

bool Harness::Advance(uint32_t ms, std::ostream* trace) {
  tick_.now += ms;  // wraps like the real counter
  keys_.keys.Follow(game_->InPlay());
  const bool ran = game_->Pump();
  keys_.keys.Follow(game_->InPlay());
  if (ran || changes_) WriteTrace(trace, ran);
  return ran;
}

void Harness::Execute(const Command& c, std::ostream* trace, std::ostream& notes) {
  Game& g = *game_;
  line_ = c.line;
  auto note = [&](const std::string& what) { notes << "line " << c.line << ": " << what << '\n'; };
  auto target = [&c](std::string& window, std::string& control) {
    const auto dot = c.args[0].find('.');
    window = c.args[0].substr(0, dot);
    control = dot == std::string::npos ? "" : c.args[0].substr(dot + 1);
  };
  // Only the layouts make controls: a name they never made is a fault in
  // the script, not a click that missed.
  auto known = [&](const std::string& window, const std::string& control) {
    const Window* w = g.ui.Find(window);
    if (!w || !w->Find(control)) throw ScriptError{c.line, "no control '" + control + "' on window " + window};
  };
  // A command a player could not make: stderr says why, and so does the trace.
  auto refuse = [&](const std::string& why) {
    const std::string what = c.verb + " " + c.args[0] + " refused: " + why;
    note(what);
    refusals_.push_back("line " + std::to_string(c.line) + ": " + what);
  };
  auto refused = [&](const std::string& window, const std::string& control) {
    refuse(ReachName(g.ReachOf(window, control)));
  };
  // Commands the script reader passed; one made by hand must still be a verb.
  const VerbRow* row = FindVerb(c.verb);
  if (!row) throw ScriptError{c.line, "unknown command '" + c.verb + "'"};
  std::string window, control;
  switch (row->verb) {
    case Verb::Click:
      target(window, control);
      known(window, control);
      if (!g.Click(window, control)) refused(window, control);
      break;
    case Verb::Hover:
      target(window, control);
      if (!control.empty()) known(window, control);
      if (!g.Hover(window, control)) {
        // Behind a modal window the mouse is refused as a click is.
        if (g.BehindModal(window))
          refuse(ReachName(Reach::BehindModal));
        else
          note("hover " + c.args[0] + " did nothing");
      }
      break;
    case Verb::Check:
      target(window, control);
      known(window, control);
      if (g.ui.Find(window)->Find(control)->kind != Kind::Check)
        throw ScriptError{c.line, c.args[0] + " is not a check box"};
      if (!g.SetCheck(window, control, static_cast<int>(c.number))) refused(window, control);
      break;
    case Verb::Close: {
      // The window's close box, as the player clicks it.
      const Window& w = *g.ui.Find(c.args[0]);
      const auto id = static_cast<WindowId>(&w - &g.ui[WindowId::splash]);
      if (!g.CloseWindow(id)) refuse(g.CloseRefusal(id));
      break;
    }
    case Verb::Answer:
      if (!g.ui[WindowId::msgbox].visible) {
        note("no message box is open");
        throw ScriptError{c.line, "answer: no message box is open"};
      }
      g.AnswerMessage(c.args[0] == "yes" ? Answer::Yes : c.args[0] == "no" ? Answer::No : Answer::Ok);
      break;
    case Verb::Down:
    case Verb::Up:
      for (const auto& k : c.args) {
        Key key = Key::Left;
        KeyByName(k, key);
        SetKey(key, row->verb == Verb::Down);
      }
      break;
    case Verb::Press:
      if (!g.KeyPress(c.args[0][0])) note("press " + c.args[0] + " did nothing");
      break;
    case Verb::Jump: g.TakeJump(static_cast<TestJump>(c.number)); break;
    case Verb::Give:
      // As the special catch gives items: the derived values and the list follow.
      g.s.inventory[static_cast<size_t>(c.number2)].count = static_cast<uint8_t>(c.number);
      g.DeriveItemValues();
      g.RefreshItemList();
      break;
    case Verb::Set:
      // Between trips (the title or the shop on show) the next trip adds one
      // to the number: the last trip can only be set while it is played.
      if (c.args[0] == "tripNumber" && c.number >= kTripsInGame &&
          (g.ui[WindowId::splash].visible || g.ui[WindowId::Form2].visible))
        throw ScriptError{c.line, "set: tripNumber " + c.args[1] + " between trips would start trip " +
                                      std::to_string(c.number + 1) + " of " + std::to_string(kTripsInGame)};
      // A shortcut past play that would take minutes: the field as the game
      // would have left it (its range checked with the script).
      GameState::Visit(g.s, [&](const char* field, auto& value) {
        using T = std::remove_reference_t<decltype(value)>;
        if constexpr (std::is_arithmetic_v<T>)
          if (c.args[0] == field) value = static_cast<T>(c.number);
      });
      break;
    case Verb::Frames:
      for (long i = 0; i < c.number && !g.QuitRequested() && !(trace && !*trace); ++i) Advance(options_.frameMs, trace);
      break;
    case Verb::Wait: Wait(static_cast<uint32_t>(c.number), trace); break;
    // The real program's own steps, as it records them: the counter's
    // reading for what follows, and one pass of its loop (its timer firing).
    case Verb::Tick: tick_.now = static_cast<uint32_t>(c.number); break;
    case Verb::Pump: Advance(0, trace); break;
    case Verb::Snapshot: WriteTrace(trace, false); break;
    case Verb::Dump:
      if (!g.surfaces().bbuffer.img.save(QString::fromStdString(c.args[0]), "PNG"))
        throw ScriptError{c.line, "dump: could not write " + c.args[0]};
      break;
  }
  // A command that stopped play lets the keys go for the trip.
  keys_.keys.Follow(g.InPlay());
}

void Harness::Run(const std::vector<Command>& script, std::ostream* trace, std::ostream& notes) {
  if (changes_ && trace) WriteTrace(trace, false);  // the state at the start: every field
  for (const Command& c : script) {
    // Nothing more can be written: the caller reports it.
    if (game_->QuitRequested() || (trace && !*trace)) break;
    Execute(c, trace, notes);
    if (changes_ && c.verb != "frames" && c.verb != "wait" && c.verb != "pump") WriteTrace(trace, false);
  }
}

}  // namespace tw
