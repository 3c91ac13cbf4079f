// The harness's commands against the game: names the layouts never made,
// clicks a player could not make, what `give` and `wait` do, and a trace
// that stays JSON.
#include <QJsonDocument>
#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "game/trace.h"
#include "tests/fixture.h"

namespace tw {
namespace {

class HarnessTest : public GameTest {
 protected:
  // Runs script lines; the notes and trace lines they produce are kept.
  void Run(const std::string& text) {
    std::istringstream in(text);
    std::vector<Command> commands;
    ScriptError error;
    ASSERT_TRUE(ParseScript(in, commands, error)) << error.line << ": " << error.reason;
    for (const Command& c : commands) harness().Execute(c, &trace, notes);
  }
  // The line that refuses to run, or 0.
  int FailingLine(const std::string& text) {
    try {
      Run(text);
    } catch (const ScriptError& e) {
      return e.line;
    }
    return 0;
  }
  const Window& W(WindowId id) { return game().ui[id]; }
  std::ostringstream trace, notes;
};

struct LineCase {
  const char* line;
  bool ok;
};

// Each line as a script's second line (after a harmless first): taken, or
// refused as line 2 with a reason that says `why`.
void ExpectSecondLines(const std::vector<LineCase>& cases, const std::string& why = "") {
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    std::istringstream in(std::string("frames 1\n") + c.line + "\n");
    std::vector<Command> commands;
    ScriptError error;
    EXPECT_EQ(ParseScript(in, commands, error), c.ok);
    if (!c.ok) {
      EXPECT_EQ(error.line, 2);
      EXPECT_NE(error.reason.find(why), std::string::npos) << error.reason;
    }
  }
}

TEST_F(HarnessTest, NamesTheLayoutsNeverMadeAreErrorsAndAddNothing) {
  const char* const scripts[] = {"check opts.bogus 1", "click Form1.bogus", "hover Form2.item(17)", "click splash.x"};
  for (const char* line : scripts) {
    SCOPED_TRACE(line);
    EXPECT_EQ(FailingLine(std::string("frames 1\n") + line + "\n"), 2);
  }
  EXPECT_EQ(W(WindowId::opts).Find("bogus"), nullptr);
  EXPECT_EQ(W(WindowId::Form1).Find("bogus"), nullptr);
  // Inside the game a name the layout never made is a fault that shows.
  EXPECT_THROW(game().ui[WindowId::Form1]["Label10"], std::logic_error);
  EXPECT_EQ(FailingLine("check opts.Label1 1\n"), 1);  // not a check box
}

TEST_F(HarnessTest, ClicksAPlayerCannotMakeAreRefused) {
  // After a lost trip the title screen is cut short: OPTIONS lies below its edge.
  Run("click splash.cmdnew\n");
  st().tripEarnings = 0;
  st().tripClock = 0;
  Run("frames 120\n");
  ASSERT_EQ(W(WindowId::splash).tag, "3");
  Run("click splash.Command1\n");
  EXPECT_FALSE(W(WindowId::opts).visible);
  EXPECT_NE(notes.str().find("line 1: click splash.Command1 refused: it lies outside its window"), std::string::npos)
      << notes.str();
  // The next trace line says so too.
  trace.str("");
  Run("snapshot\n");
  EXPECT_NE(trace.str().find("\"refused\":[\"line 1: click splash.Command1 refused"), std::string::npos);
  Run("snapshot\n");
  EXPECT_EQ(trace.str().find("\"refused\"", trace.str().find('\n')), std::string::npos);

  // A disabled track and a button behind a modal window.
  Run("click splash.cmdnew\nclick Form1.Command1\ncheck opts.mus_on 0\n");
  EXPECT_FALSE(game().Click("Form1", "Command3"));
  EXPECT_EQ(game().ReachOf("Form1", "Command3"), Reach::BehindModal);
  Run("click opts.Command2\n");
  EXPECT_EQ(game().ReachOf("Form1", "track(1)"), Reach::Disabled);
  Run("click Form1.track(1)\n");
  EXPECT_FALSE(W(WindowId::Form1).Find("track(1)")->border);
}

TEST_F(HarnessTest, CloseClicksAWindowsCloseBox) {
  Run("click splash.cmdnew\nframes 60\nclick Form1.Command1\nclose opts\n");
  EXPECT_FALSE(W(WindowId::opts).visible);
  EXPECT_FALSE(st().paused);
  Run("click Form1.Command4\nclose msgbox\n");  // the question is answered No
  EXPECT_FALSE(W(WindowId::msgbox).visible);
  EXPECT_EQ(st().tripNumber, 1);
  Run("click Form1.Command3\nclose msgbox\n");  // so is QUIT's
  EXPECT_FALSE(game().QuitRequested());
  Run("close about\n");
  EXPECT_NE(notes.str().find("line 1: close about refused: the window is not shown"), std::string::npos);
  for (const char* bad : {"close Form9\n", "close Form1.Command1\n", "close\n"}) {
    std::istringstream in(bad);
    std::vector<Command> commands;
    ScriptError error;
    EXPECT_FALSE(ParseScript(in, commands, error)) << bad;
  }
  Run("close Form1\n");
  EXPECT_TRUE(game().QuitRequested());
}

TEST_F(HarnessTest, CloseBoxAndHoverBehindAModalWindowAreRefused) {
  // The window system gives a window behind a modal one neither its close
  // box nor the mouse passing over it; the game and the harness agree.
  struct Case {
    const char* line;
    const char* why;
  };
  const Case cases[] = {
      {"close Form2", "line 1: close Form2 refused: its window is behind a modal window"},
      {"hover Form2.item(3)", "line 1: hover Form2.item(3) refused: its window is behind a modal window"},
      {"hover Form2", "line 1: hover Form2 refused: its window is behind a modal window"},
  };
  Run("click splash.cmdnew\nframes 60\nset tripClock 2\nset tripEarnings 200\nframes 130\nclick splash.cmdnew\n"
      "hover Form2.item(5)\nclick Form2.item(4)\n");
  ASSERT_TRUE(W(WindowId::Form3).visible);
  const std::string label = W(WindowId::Form2).Find("Label1")->caption;
  ASSERT_FALSE(label.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    notes.str("");
    trace.str("");
    Run(std::string(c.line) + "\nsnapshot\n");
    EXPECT_FALSE(game().QuitRequested());
    EXPECT_EQ(W(WindowId::Form2).Find("Label1")->caption, label);
    EXPECT_NE(notes.str().find(c.why), std::string::npos) << notes.str();
    EXPECT_NE(trace.str().find(std::string("\"refused\":[\"") + c.why), std::string::npos);
  }
  EXPECT_FALSE(game().CloseWindow(WindowId::Form2));
  EXPECT_FALSE(game().Hover("Form2", "item(3)"));

  // HELP in front of a trip: the game window's close box does nothing.
  Run("click Form3.Command2\nclick Form2.Command2\nframes 60\nclick Form1.Command2\nclose Form1\n");
  EXPECT_FALSE(game().QuitRequested());
  EXPECT_NE(notes.str().find("close Form1 refused: its window is behind a modal window"), std::string::npos);
  // Once the dialog is gone, the close box ends the program again.
  Run("click about.Command1\nclose Form1\n");
  EXPECT_TRUE(game().QuitRequested());
}

TEST_F(HarnessTest, AKeyHeldThroughAStopOfPlayCountsOnlyOncePressedAgain) {
  // Up without the Harpoon Returner does nothing, so the key value the trip
  // reads shows plainly whether the key counts. Each way play stops and
  // goes on, with the key held into the stop or pressed during it.
  struct Case {
    const char* how;
    const char* stop;  // the key goes down before this
    const char* on;    // ... or between this and the stop
  };
  const Case cases[] = {
      {"P and P", "press p\nframes 3\n", "press p\nframes 2\n"},
      {"OPTIONS", "click Form1.Command1\nframes 3\n", "click opts.Command2\nframes 2\n"},
      {"HELP", "click Form1.Command2\nframes 3\n", "click about.Command1\nframes 2\n"},
      {"RESTART, No", "click Form1.Command4\nframes 3\n", "answer no\nframes 2\n"},
      {"QUIT, No", "click Form1.Command3\nframes 3\n", "answer no\nframes 2\n"},
      {"RESTART, Yes", "click Form1.Command4\nframes 3\n", "answer yes\nframes 60\n"},
      {"WELL DONE, GO FISHING", "set tripClock 0\nset tripEarnings 500\nframes 45\n",
       "click splash.cmdquit\nframes 60\n"},
      {"the shop", "set tripClock 0\nset tripEarnings 500\nframes 45\nclick splash.cmdnew\n",
       "click Form2.Command2\nframes 60\n"},
      {"GAME OVER, PLAY AGAIN", "set tripClock 0\nset tripEarnings 0\nframes 45\n", "click splash.cmdnew\nframes 60\n"},
  };
  for (const bool heldInto : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.how) + (heldInto ? ", held into it" : ", pressed during it"));
      Surfaces surfaces = LoadedSurfaces();
      Harness h(DefaultOptions(), surfaces);
      auto run = [&](const std::string& text) {
        std::istringstream in(text);
        std::vector<Command> commands;
        ScriptError error;
        ASSERT_TRUE(ParseScript(in, commands, error)) << error.line << ": " << error.reason;
        for (const Command& command : commands) h.Execute(command, nullptr, notes);
      };
      run("click splash.cmdnew\nframes 60\n");
      run(heldInto ? std::string("down up\nframes 2\n") + c.stop : std::string(c.stop) + "down up\n");
      if (heldInto) {
        EXPECT_EQ(h.game().s.keyUp, KeyStateValue(true));
      }
      run(c.on);
      ASSERT_TRUE(h.game().s.inputEnabled);
      EXPECT_EQ(h.game().s.keyUp, KeyStateValue(false));
      run("down up\nframes 2\n");  // still down: no new press
      EXPECT_EQ(h.game().s.keyUp, KeyStateValue(false));
      run("up up\ndown up\nframes 2\n");
      EXPECT_EQ(h.game().s.keyUp, KeyStateValue(true));
    }
  }
}

TEST_F(HarnessTest, SpaceHeldThroughWellDoneDoesNotFireInTheNextTrip) {
  Run("click splash.cmdnew\nframes 60\nset tripClock 0\nset tripEarnings 500\ndown space\nframes 45\n");
  ASSERT_EQ(W(WindowId::splash).tag, "1");
  Run("click splash.cmdquit\nframes 80\n");
  EXPECT_EQ(st().tripNumber, 2);
  EXPECT_EQ(st().harpoonState, HarpoonState::Idle);
  Run("up space\ndown space\nframes 1\n");
  EXPECT_EQ(st().harpoonState, HarpoonState::Descending);
}

TEST_F(HarnessTest, TheEndingCannotBeRestartedThroughTheOptions) {
  NewGame();
  st().tripNumber = 19;
  game().StartTrip();
  PastBanner();
  st().tripClock = 0;
  st().tripEarnings = 6240;
  Run("frames 45\nwait 5000\n");
  ASSERT_EQ(W(WindowId::splash).tag, "4");
  harness().sound().TakeLog();
  Run("click splash.Command1\nclick opts.Command2\nwait 10000\n");
  EXPECT_FALSE(W(WindowId::opts).visible);
  for (const auto& line : harness().sound().TakeLog()) EXPECT_EQ(line.find("end.mp3"), std::string::npos);
  // One wait runs every step that falls within it, to the buttons' return.
  Run("wait 20000\n");
  EXPECT_TRUE(W(WindowId::splash).Find("cmdnew")->visible);
  EXPECT_EQ(game().RunningSequence(), Sequence::None);
}

TEST_F(HarnessTest, AWaitRunsEveryFrameDueWithinIt) {
  Run("click splash.cmdnew\n");
  const uint64_t frames = game().FramesRun();
  Run("wait 100\n");
  EXPECT_EQ(game().FramesRun(), frames + 4);
  Run("wait 24\n");
  EXPECT_EQ(game().FramesRun(), frames + 4);
  Run("wait 1\n");
  EXPECT_EQ(game().FramesRun(), frames + 5);
}

TEST_F(HarnessTest, TickAndPumpPlayTheRealLoopAtItsOwnReadings) {
  // A recorded window run: the counter set as the window read it, one pass
  // of its timer at a time.
  Run("click splash.cmdnew\n");
  const uint32_t last = st().lastFrameTick;
  const uint64_t frames = game().FramesRun();
  Run("tick " + std::to_string(last + 24) + "\npump\n");
  EXPECT_EQ(tick().now, last + 24);
  EXPECT_EQ(game().FramesRun(), frames);  // not due yet
  Run("tick " + std::to_string(last + 25) + "\npump\npump\n");
  EXPECT_EQ(tick().now, last + 25);
  EXPECT_EQ(game().FramesRun(), frames + 1);  // due once: the second pass finds nothing to do
  EXPECT_EQ(st().lastFrameTick, last + 25);
  ExpectSecondLines({{"tick 0", true},
                     {"tick 4294967295", true},
                     {"tick 4294967296", false},
                     {"tick -1", false},
                     {"tick", false},
                     {"pump 1", false}});
}

TEST_F(HarnessTest, JumpTakesTheScenarioShortcuts) {
  Run("click splash.cmdnew\nframes 60\nset tripClock 50\njump clock\n");
  EXPECT_EQ(st().tripClock, 1);
  EXPECT_EQ(st().tripEarnings, 0);
  Run("jump target\n");
  ASSERT_GT(st().tripTarget, 0);
  EXPECT_EQ(st().tripEarnings, st().tripTarget);
  const std::string target = std::to_string(st().tripTarget);
  EXPECT_EQ(W(WindowId::Form1).Find("Label5")->caption, "Target : " + target + " / " + target);
  Run("jump last\n");
  EXPECT_EQ(st().tripNumber, kTripsInGame);
  EXPECT_EQ(W(WindowId::Form1).Find("Label3")->caption, "Trip 20");
  ExpectSecondLines({{"jump", false}, {"jump trip", false}, {"jump clock 1", false}},
                    "jump takes clock, target or last");
}

TEST_F(HarnessTest, GiveTakesOnlyCountsAPlayerCanOwnAndShowsThemAtOnce) {
  ExpectSecondLines({{"give 9 1", true},
                     {"give 9 5", false},
                     {"give 9 6", false},
                     {"give 0 2", false},
                     {"give 8 3", true},
                     {"give 8 4", false},
                     {"give 16 0", true},
                     {"give 17 1", false},
                     {"give 3 -1", false}});
  Run("click splash.cmdnew\ngive 8 2\ngive 10 1\n");
  EXPECT_EQ(W(WindowId::Form1).Find("List1")->lines,
            (std::vector<std::string>{"Depth Charge x 2", "Harpoon Returner"}));
}

TEST_F(HarnessTest, SetTakesOnlyWhatAPlayersGameCanReach) {
  // One range for every number field, and none for anything else.
  std::vector<std::string> numbers, ranged;
  GameState::Visit(st(), [&](const char* field, auto&) {
    if (IsNumberField(field)) numbers.emplace_back(field);
  });
  for (const FieldRange& row : FieldRanges()) ranged.emplace_back(row.name);
  std::sort(numbers.begin(), numbers.end());
  std::sort(ranged.begin(), ranged.end());
  EXPECT_EQ(ranged, numbers);

  ExpectSecondLines({{"set boatX 2147483647", false},  // a frame of two billion rope pixels
                     {"set reelDivisor -1", false},    // a reel that never turns: NaN positions
                     {"set harpoonSpeed -1", false},   // the same
                     {"set money 2147483647", false},  // overflows when the trip is paid
                     {"set tripClock -5", false},      // a clock no trip shows
                     {"set money 90000", true},        // the shortcuts the golden replays take
                     {"set tripEarnings 9000", true},
                     {"set clamCount 252", true},
                     {"set tripNumber 19", true},
                     {"set reelDivisor 4", true}},
                    "outside what a game can reach");
}

TEST_F(HarnessTest, EveryEndOfEveryRangeKeepsTheGamePlayable) {
  // Each field set to each end of its range in the middle of a cast: the
  // frames that follow finish, and every number stays finite.
  for (const FieldRange& row : FieldRanges()) {
    for (const double end : {std::ceil(row.lo), std::floor(row.hi)}) {
      const std::string line = std::string("set ") + row.name + " " + std::to_string(static_cast<long>(end));
      SCOPED_TRACE(line);
      Surfaces surfaces;
      Harness h(DefaultOptions(), surfaces);
      std::istringstream in("click splash.cmdnew\nframes 60\ndown space\nframes 3\n" + line +
                            "\nframes 20\nup space\ndown left z\nframes 20\n");
      std::vector<Command> commands;
      ScriptError error;
      ASSERT_TRUE(ParseScript(in, commands, error)) << error.reason;
      std::ostringstream quiet;
      h.Run(commands, nullptr, quiet);
      GameState::Visit(h.game().s, [&](const char* field, auto& value) {
        if constexpr (std::is_floating_point_v<std::remove_reference_t<decltype(value)>>) {
          EXPECT_TRUE(std::isfinite(value)) << field;
        }
      });
    }
  }
}

TEST_F(HarnessTest, TheLastTripCanOnlyBeSetWhileItIsPlayed) {
  // Between trips the next trip adds one: 20 there would make a trip 21.
  Run("click splash.cmdnew\nframes 60\nset tripNumber 20\nset tripNumber 3\nset tripClock 2\n"
      "set tripEarnings 200\nframes 130\n");
  ASSERT_TRUE(W(WindowId::splash).visible);
  EXPECT_EQ(FailingLine("set tripNumber 20\n"), 1);
  EXPECT_EQ(st().tripNumber, 3);
  EXPECT_EQ(FailingLine("set tripNumber 19\nclick splash.cmdnew\n"), 0);
}

TEST_F(HarnessTest, TheTraceStaysJsonWhateverTheNumbers) {
  NewGame();
  st().tipX = std::numeric_limits<float>::quiet_NaN();
  st().tipY = std::numeric_limits<float>::infinity();
  st().boatSpeed = -std::numeric_limits<float>::infinity();
  const std::string line = TraceLine(game(), 3, 0, {});
  QJsonParseError error;
  QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << " at " << error.offset;
  EXPECT_NE(line.find("\"tipX\":\"NaN\""), std::string::npos);
  EXPECT_NE(line.find("\"tipY\":\"Infinity\""), std::string::npos);
  EXPECT_NE(line.find("\"boatSpeed\":\"-Infinity\""), std::string::npos);
}

}  // namespace
}  // namespace tw
