#include "sim/fuzz.h"

#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "game/trace.h"
#include "shop/items.h"
#include "sim/harness.h"

namespace tw {

namespace {

// ----- actions -----

enum class Act { Keys, Click, Check, Hover, Answer, Press, Close, Frames, Wait, Jump, Fund, Hurry, Pay };

struct Action {
  Act act = Act::Frames;
  std::string window;
  std::string control;
  long value = 0;  // frames, milliseconds, key mask, check value, answer, character, trip, clock, earnings
};

std::string Describe(const Action& a) {
  switch (a.act) {
    case Act::Keys: {
      std::string held;
      for (int k = 0; k < kKeyCount; ++k)
        if (a.value & (1L << k)) held += std::string(held.empty() ? "" : " ") + KeyName(static_cast<Key>(k));
      return "keys held: " + (held.empty() ? std::string("none") : held);
    }
    case Act::Click: return "click " + a.window + "." + a.control;
    case Act::Check: return "check " + a.window + "." + a.control + " " + std::to_string(a.value);
    case Act::Hover: return "hover " + a.window + (a.control.empty() ? "" : "." + a.control);
    case Act::Answer: return std::string("answer ") + (a.value == 0 ? "yes" : a.value == 1 ? "no" : "ok");
    case Act::Press: return std::string("press ") + static_cast<char>(a.value);
    case Act::Close: return "close " + a.window;
    case Act::Frames: return "frames " + std::to_string(a.value);
    case Act::Wait: return "wait " + std::to_string(a.value);
    case Act::Jump: return "shortcut: next trip is " + std::to_string(a.value + 1);
    case Act::Fund: return "shortcut: money set to " + std::to_string(a.value);
    case Act::Hurry: return "shortcut: clock set to " + std::to_string(a.value);
    case Act::Pay: return "shortcut: trip earnings set to " + std::to_string(a.value);
  }
  return "?";
}

uint64_t Fnv1a(const std::string& text, uint64_t h = 14695981039346656037ull) {
  for (const char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// ----- the player -----

class Player {
 public:
  Player(uint64_t seed, const FuzzOptions& options)
      : rng_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull),
        soak_(options.soak),
        mode_(options.soak ? 4 : static_cast<int>(seed % 4)) {}

  // The next action, chosen from what the game shows now.
  Action Next(Game& g) {
    const GameState& s = g.s;
    const Ui& ui = g.ui;
    const bool inTrip = ui[WindowId::Form1].visible && s.tripNumber >= 1;
    // Shortcuts that bring the late trips and the ending within reach.
    if (tripStarted_) {
      tripStarted_ = false;
      paidThisTrip_ = false;
      if (Hurries() && Chance(mode_ == 3 ? 1.0 : 0.7))
        return {Act::Hurry, "", "", std::min<long>(s.tripClock, 2 + Below(14))};
    }
    if (Pays() && inTrip && s.clockRunning && s.tripClock <= 1 && !paidThisTrip_ && s.tripEarnings < s.tripTarget &&
        Chance(soak_ ? 1.0 : 0.8)) {
      paidThisTrip_ = true;
      return {Act::Pay, "", "", s.tripTarget + Below(2L * s.tripTarget)};
    }
    if (mode_ == 3 && !jumped_ && ui[WindowId::splash].visible && TagNumber(ui[WindowId::splash].tag) == 1) {
      jumped_ = true;
      return {Act::Jump, "", "", 18 + Below(2)};
    }
    // The savings of the trips skipped, for the shop.
    if (jumped_ && !funded_) {
      funded_ = true;
      return {Act::Fund, "", "", s.money + Below(20000)};
    }

    if (ui[WindowId::msgbox].visible && Chance(0.6)) {
      long answer = Below(3);
      const Window& box = ui[WindowId::msgbox];
      if (Chance(0.8)) answer = box.Find("ok")->visible ? 2 : Below(2);
      // Mostly stay in the game.
      const bool leaves = ui.pendingMsg == MsgAction::Quit || ui.pendingMsg == MsgAction::Restart;
      if (answer == 0 && leaves && (soak_ || Chance(0.9))) answer = 1;
      return {Act::Answer, "", "", answer};
    }

    // Keep the game moving: resume, close a dialog, leave a screen.
    if (ui.HasFront()) {
      const WindowId front = ui.Front();
      if (s.paused && front == WindowId::Form1 && Chance(0.3)) return {Act::Press, "", "", 'p'};
      if (front == WindowId::opts && Chance(0.2)) return {Act::Click, "opts", "Command2", 0};
      if (front == WindowId::about && Chance(0.2)) return {Act::Click, "about", "Command1", 0};
      if (front == WindowId::Form2 && Chance(0.1)) return {Act::Click, "Form2", "Command2", 0};
      if (front == WindowId::splash && Chance(0.2)) {
        const Control* quit = ui[WindowId::splash].Find("cmdquit");
        const Control* again = ui[WindowId::splash].Find("cmdnew");
        if (quit && quit->visible && quit->caption != "QUIT" && Chance(0.5))
          return {Act::Click, "splash", "cmdquit", 0};
        if (again && again->visible) return {Act::Click, "splash", "cmdnew", 0};
      }
    }

    const bool playing = (g.FrameLoopActive() && !s.paused) || g.RunningSequence() != Sequence::None;
    // The soak pays each trip in its last second: no long bursts near the end.
    const bool endNear = soak_ && inTrip && s.tripClock <= 12;
    const int roll = static_cast<int>(Below(100));
    if (roll < 35) return {Act::Frames, "", "", 1 + Below(endNear ? 10 : playing && Chance(0.25) ? 400 : 40)};
    if (roll < 55) {
      for (int k = 0; k < kKeyCount; ++k)
        if (Chance(0.3)) keys_ ^= 1L << k;
      return {Act::Keys, "", "", keys_};
    }
    if (roll < 75) {
      Action a;
      if (PickControl(g, true, a)) {
        a.act = Act::Click;
        // The soak plays one game to its end: a question to quit or restart is answered No.
        const bool leaves = ui.pendingMsg == MsgAction::Quit || ui.pendingMsg == MsgAction::Restart;
        if (soak_ && a.window == "msgbox" && a.control == "yes" && leaves) a.control = "no";
        if (!pickedQuit_ || (!soak_ && Chance(0.02))) return a;
      }
      return {Act::Frames, "", "", 1};
    }
    if (roll < 80) {
      Action a;
      if (PickControl(g, false, a, Kind::Check)) {
        a.act = Act::Check;
        a.value = Below(2);
        return a;
      }
      return {Act::Frames, "", "", 1};
    }
    if (roll < 85) {
      Action a;
      if (PickControl(g, false, a)) {
        a.act = Act::Hover;
        if (Chance(0.2)) a.control.clear();
        return a;
      }
      return {Act::Frames, "", "", 1};
    }
    if (roll < 92) return {Act::Press, "", "", static_cast<long>(Chance(0.3) ? "pP"[Below(2)] : "x 1"[Below(3)])};
    if (roll < 98 || soak_) return {Act::Wait, "", "", Below(!endNear && Chance(0.2) ? 5000 : 200)};
    // The close box: on a main window it ends the program, so only now and then.
    if (ui.HasFront()) {
      const WindowId front = ui.Front();
      const bool main = front == WindowId::splash || front == WindowId::Form1 || front == WindowId::Form2;
      if (!main || Chance(0.02)) return {Act::Close, ui[front].name, "", 0};
    }
    return {Act::Frames, "", "", 1};
  }

  void TripStarted() { tripStarted_ = true; }
  // The seeds that jump ahead play long enough to see the ending.
  uint64_t Budget(uint64_t frames) const { return mode_ == 3 ? std::max<uint64_t>(5 * frames, 4000) : frames; }
  void NewGame() { jumped_ = funded_ = false; }

 private:
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  long Below(long n) { return n <= 0 ? 0 : static_cast<long>(rng_() % static_cast<uint64_t>(n)); }
  bool Hurries() const { return mode_ == 1 || mode_ == 2 || mode_ == 3; }
  bool Pays() const { return mode_ >= 2; }

  // A control that a click (or a check) could reach now: on a shown window
  // that no modal one hides, visible and enabled.
  bool PickControl(Game& g, bool reachableOnly, Action& a, std::optional<Kind> kind = std::nullopt) {
    struct Found {
      std::string window, control;
      bool quits;
    };
    std::vector<Found> found;
    for (const WindowId id : g.ui.Order()) {
      if (reachableOnly && !g.ui.Reachable(id)) continue;
      const Window& w = g.ui[id];
      // A control below or beside the window's edge cannot be clicked (the
      // title screen's lower row is cut off after the first game).
      for (const auto& [name, c] : w.controls)
        if (c.visible && c.enabled && (!kind || c.kind == *kind) && (w.height <= 0 || c.y < w.height) &&
            (w.width <= 0 || c.x < w.width))
          found.push_back({w.name, name, c.caption == "QUIT"});
    }
    if (found.empty()) return false;
    const Found& pick = found[static_cast<size_t>(Below(static_cast<long>(found.size())))];
    a.window = pick.window;
    a.control = pick.control;
    pickedQuit_ = pick.quits;
    return true;
  }

  std::mt19937_64 rng_;
  bool soak_;
  int mode_;  // 0 plain play; 1 short trips; 2 and won trips; 3 and a jump to the late trips; 4 the soak
  long keys_ = 0;
  bool tripStarted_ = false;
  bool paidThisTrip_ = false;
  bool jumped_ = false;
  bool funded_ = false;
  bool pickedQuit_ = false;  // the control just picked is a QUIT button
};

}  // namespace

// ----- a seed's clock -----

namespace {

uint64_t Mix(uint64_t x) {  // splitmix64's finaliser: every bit of x moves every bit out
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

bool NearTheWrap(uint64_t seed) { return seed % 2 == 1; }
bool Uneven(uint64_t seed) { return seed % 4 >= 2; }

}  // namespace

HarnessOptions FuzzHarnessOptions(uint64_t seed, const FuzzOptions& options) {
  HarnessOptions h;
  h.seed = seed;
  h.frameMs = options.frameMs;
  h.programFolder = options.programFolder;
  if (NearTheWrap(seed)) h.startTick = UINT32_MAX - static_cast<uint32_t>(Mix(seed) % kWrapWithinMs);
  return h;
}

FrameClock::FrameClock(uint64_t seed, const FuzzOptions& options)
    : state_(Mix(seed ^ 0x5eedc10cULL)), uneven_(Uneven(seed)), frameMs_(options.frameMs) {}

uint32_t FrameClock::Next() {
  if (!uneven_) return frameMs_;
  state_ = Mix(state_);
  // Mostly 1 to 2x the usual frame, now and then a hitch of a few hundred.
  if (state_ % 40 == 0) return 100 + static_cast<uint32_t>((state_ >> 8) % 300);
  return 1 + static_cast<uint32_t>((state_ >> 8) % (2 * frameMs_ - 1));
}

namespace {

// ----- one run of a seed: playing (with checks) or replaying -----

class Run {
 public:
  Run(uint64_t seed, const FuzzOptions& options, const Surfaces& surfaces)
      : surfaces_(surfaces), harness_(FuzzHarnessOptions(seed, options), surfaces_), clock_(seed, options) {}

  Game& game() { return harness_.game(); }
  const std::vector<uint64_t>& hashes() const { return hashes_; }
  const std::string& failure() const { return failure_; }
  uint64_t failedStep() const { return failedStep_; }
  void SetChecking(bool on) { checking_ = on; }
  uint64_t frames() const { return frames_; }

  // Applies one action; false when a check failed (see failure()).
  bool Apply(const Action& a) {
    Game& g = harness_.game();
    const FuzzSnapshot before = checking_ ? TakeSnapshot(g) : FuzzSnapshot{};
    switch (a.act) {
      case Act::Keys:
        for (int k = 0; k < kKeyCount; ++k) harness_.SetKey(static_cast<Key>(k), ((a.value >> k) & 1) != 0);
        break;
      case Act::Click: g.Click(a.window, a.control); break;
      case Act::Check: g.SetCheck(a.window, a.control, static_cast<int>(a.value)); break;
      case Act::Hover: g.Hover(a.window, a.control); break;
      case Act::Answer: g.AnswerMessage(a.value == 0 ? Answer::Yes : a.value == 1 ? Answer::No : Answer::Ok); break;
      case Act::Press: g.KeyPress(static_cast<char>(a.value)); break;
      case Act::Close: {
        Window* w = g.ui.Find(a.window);
        if (w) g.CloseWindow(static_cast<WindowId>(w - &g.ui[WindowId::splash]));
        break;
      }
      case Act::Frames:
        for (long i = 0; i < a.value && !g.QuitRequested(); ++i)
          if (!Pump(clock_.Next(), a)) return false;
        return true;
      case Act::Wait: return Pump(static_cast<uint32_t>(a.value), a);
      case Act::Jump: g.s.tripNumber = static_cast<int16_t>(a.value); break;
      case Act::Fund: g.s.money = static_cast<int32_t>(a.value); break;
      case Act::Hurry:
        g.s.tripClock = static_cast<int16_t>(a.value);
        g.ui[WindowId::Form1]["Label7"].caption = std::to_string(a.value);
        break;
      case Act::Pay: g.s.tripEarnings = static_cast<int32_t>(a.value); break;
    }
    const bool shortcut = a.act >= Act::Jump;
    const bool buy = a.act == Act::Click && a.window == "Form3" && a.control == "Command1";
    harness_.WriteTrace(&line_, false);
    return Record(before, shortcut ? FuzzStep::Shortcut : buy ? FuzzStep::Purchase : FuzzStep::Event);
  }

 private:
  bool Pump(uint32_t ms, const Action& a) {
    if (a.act == Act::Frames) ++frames_;
    const FuzzSnapshot before = checking_ ? TakeSnapshot(harness_.game()) : FuzzSnapshot{};
    if (!harness_.Advance(ms, &line_)) harness_.WriteTrace(&line_, false);
    return Record(before, FuzzStep::Pump);
  }

  bool Record(const FuzzSnapshot& before, FuzzStep kind) {
    const std::string text = line_.str();
    line_.str("");
    hashes_.push_back(Fnv1a(text));
    if (!checking_) return true;
    std::string why = CheckStep(harness_.game(), before, kind);
    std::string where;
    if (!AllNumbersFinite(text, where)) why += "a number is not finite: " + where + "; ";
    if (why.empty()) return true;
    failure_ = why;
    failedStep_ = hashes_.size();
    return false;
  }

  Surfaces surfaces_;  // each run draws on its own copy
  Harness harness_;
  FrameClock clock_;
  std::ostringstream line_;
  std::vector<uint64_t> hashes_;
  bool checking_ = true;
  std::string failure_;
  uint64_t failedStep_ = 0;
  uint64_t frames_ = 0;  // frame-long steps of the clock
};

}  // namespace

// Every number in a trace line is finite: a float that went NaN or infinite
// is written as a bare word (nan, inf), which is not JSON. On failure `where`
// names the field.
bool AllNumbersFinite(const std::string& line, std::string& where) {
  std::string lastKey, lastString;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      std::string text;
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\') ++i;
        if (i < line.size()) text += line[i];
      }
      lastString = text;
      // A string that is not a key stands where a value does: the writer's
      // word for a number gone wrong is a fault, any other text is not.
      size_t next = i + 1;
      while (next < line.size() && line[next] == ' ') ++next;
      const bool key = next < line.size() && line[next] == ':';
      if (!key && (text == "NaN" || text == "Infinity" || text == "-Infinity")) {
        where = lastKey;
        where += " = ";
        where += text;
        return false;
      }
      continue;
    }
    if (c == ':') lastKey = lastString;
    if (std::isalpha(static_cast<unsigned char>(c))) {
      size_t j = i;
      while (j < line.size() && std::isalnum(static_cast<unsigned char>(line[j]))) ++j;
      const std::string word = line.substr(i, j - i);
      if (word != "true" && word != "false" && word != "null" && word != "e") {
        where = lastKey;
        where += " = ";
        where += word;
        return false;
      }
      i = j - 1;
    }
  }
  return true;
}

FuzzSnapshot TakeSnapshot(Game& g) { return {g.s, g.ui[WindowId::Form3].tag}; }

namespace {

bool Within(double v, double lo, double hi) { return v >= lo && v <= hi; }

}  // namespace

std::string CheckStep(Game& g, const FuzzSnapshot& before, FuzzStep kind) {
  const GameState& s = g.s;
  const GameState& was = before.state;
  std::ostringstream why;
  const bool buy = kind == FuzzStep::Purchase;
  const bool event = kind == FuzzStep::Event || buy;
  const bool pump = kind == FuzzStep::Pump;
  const bool shortcut = kind == FuzzStep::Shortcut;
  bool allClear = true;
  for (int i = 0; i < kItemCount; ++i) allClear = allClear && s.Count(i) == 0;
  // PLAY AGAIN, NEW GAME and RESTART start over from nothing.
  const bool newGame = event && s.money == 0 && s.tripEarnings == 0 && s.tripNumber == 1 && allClear;

  // Money: a whole number, never below 0, changed only by a won trip's
  // earnings, a purchase or a new game.
  const int32_t paid = s.money - was.money;
  bool won = false;
  if (s.money < 0) why << "money " << s.money << " is below 0; ";
  if (paid != 0 && !shortcut && !newGame) {
    const int k = TagNumber(before.offerTag);
    won = pump && paid >= s.tripTarget && (paid == s.tripEarnings || paid == s.tripEarnings - s.landedCash);
    const bool bought = buy && k >= 0 && k < kItemCount && paid == -was.inventory[static_cast<size_t>(k)].price;
    if (!won && !bought)
      why << "money changed by " << paid << " (earnings " << s.tripEarnings << ", target " << s.tripTarget << "); ";
  }
  // Trip earnings: only a landed catch's payment adds to them; a new trip
  // starts them at 0.
  const int32_t earned = s.tripEarnings - was.tripEarnings;
  if (earned != 0 && !shortcut) {
    const bool ok = (pump && earned == s.landedCash) || (event && s.tripEarnings == 0);
    if (!ok) why << "trip earnings changed by " << earned << " with " << s.landedCash << " landed; ";
  }

  // Counts: one of each item, up to three depth charges; a count rises by a
  // purchase or the special catch (which gives everything), falls by a
  // dropped charge, a won trip's one-trip items or a new game.
  bool special = true;
  for (int i = 0; i < kItemCount; ++i) special = special && s.Count(i) == (i == kDepthCharge ? 3 : 1);
  const int k = TagNumber(before.offerTag);
  for (int i = 0; i < kItemCount; ++i) {
    const int now = s.Count(i), had = was.Count(i);
    if (now > (i == kDepthCharge ? 3 : 1)) why << "item " << i << " count " << now << " is over its limit; ";
    if (now == had || shortcut || newGame) continue;
    bool ok = false;
    if (now > had) {
      const bool bought =
          i == k || (k == kOutboardEngine2 && i == kOutboardEngine) || (k == kMeteorHarpoon && i == kSteelHarpoon);
      ok = (buy && bought && (i == kDepthCharge ? now == had + 1 : now == 1)) || (pump && special);
    } else {
      ok = (pump && i == kDepthCharge && now == had - 1) || (pump && won && IsOneTripItem(i) && now == 0);
    }
    if (!ok) why << "item " << i << " count went from " << had << " to " << now << "; ";
  }

  // The sea's pools keep their sizes through a trip; a trip starts with the
  // sizes its items ask for.
  if (pump && (s.fishPool.size() != was.fishPool.size() || s.seabedItems.size() != was.seabedItems.size() ||
               s.species.size() != was.species.size() || s.seabedKinds.size() != was.seabedKinds.size() ||
               s.rope.size() != was.rope.size()))
    why << "a pool changed size within a trip (fish " << was.fishPool.size() << "->" << s.fishPool.size() << ", seabed "
        << was.seabedItems.size() << "->" << s.seabedItems.size() << ", rope " << was.rope.size() << "->"
        << s.rope.size() << "); ";
  if (event && s.tripNumber != was.tripNumber && s.tripNumber >= 1) {
    const size_t fish = static_cast<size_t>(12 + 10 * s.Count(kFishFood));
    const size_t seabed = static_cast<size_t>(20 + 30 * s.Count(kPirateMap));
    if (s.fishPool.size() != fish || s.seabedItems.size() != seabed || s.rope.size() != 8)
      why << "trip " << s.tripNumber << " started with " << s.fishPool.size() << " fish, " << s.seabedItems.size()
          << " seabed items and " << s.rope.size() << " rope points; ";
  }

  // Ranges.
  if (s.tripNumber < 0 || s.tripNumber > 20) why << "trip number " << s.tripNumber << "; ";
  if (s.tripClock < 0 || s.tripClock > 80) why << "trip clock " << s.tripClock << "; ";
  if (s.tripNumber >= 1) {
    // The boat coasts past the edge it stopped at, never half out of the field.
    if (!Within(s.boatX, -kBoatW / 2.0, kFieldW - kBoatW / 2.0)) why << "boatX " << s.boatX << "; ";
    if (!Within(s.boatY, 0, kFieldH / 2.0)) why << "boatY " << s.boatY << "; ";
    // Everything else stays within a field's width and height of the field.
    auto nearField = [](double x, double y) {
      return Within(x, -kFieldW, 2.0 * kFieldW) && Within(y, -kFieldH, 2.0 * kFieldH);
    };
    if (!nearField(s.harpoonX, s.harpoonY)) why << "harpoon at " << s.harpoonX << "," << s.harpoonY << "; ";
    if (!nearField(s.tipX, s.tipY)) why << "harpoon tip at " << s.tipX << "," << s.tipY << "; ";
    // A creature that has swum out keeps going until its slot is filled
    // again, so only its depth is bounded; one on the hook is at the tip.
    for (size_t i = 0; i < s.fishPool.size(); ++i) {
      const Fish& f = s.fishPool[i];
      if (f.name.empty()) continue;
      const bool onHook = f.hooked && !f.landed;
      if (!Within(f.y, -kFieldH, 2.0 * kFieldH) || (onHook && !nearField(f.x, f.y)))
        why << "fish " << i << " at " << f.x << "," << f.y << "; ";
    }
    for (size_t i = 0; i < s.seabedItems.size(); ++i) {
      const SeabedItem& item = s.seabedItems[i];
      if (!item.name.empty() && !nearField(item.x, item.y))
        why << "seabed item " << i << " at " << item.x << "," << item.y << "; ";
    }
    for (const RopePoint& p : s.rope)
      if (!nearField(p.x, p.y)) why << "rope point at " << p.x << "," << p.y << "; ";
    if (!Within(s.clamX, 50, 200)) why << "clamX " << s.clamX << "; ";
  }
  return why.str();
}

MemoryUse ReadMemoryUse() {
  MemoryUse m;
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) == 0) m.peakKb = usage.ru_maxrss;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) m.currentKb = std::strtol(line.c_str() + 6, nullptr, 10);
  return m;
}

bool FuzzSeed(uint64_t seed, const FuzzOptions& options, Surfaces& surfaces, FuzzTotals& totals, FuzzFailure& failure,
              std::ostream& report) {
  Player player(seed, options);
  Run run(seed, options, surfaces);
  std::vector<Action> played;
  bool sawEnding = false;
  auto fail = [&](const std::string& what, uint64_t step) {
    failure = {seed, step, played.empty() ? "program start" : Describe(played.back()), what};
    return false;
  };
  ++totals.seeds;
  auto stopped = [&options] { return options.stop && options.stop->load(); };
  while (!run.game().QuitRequested() && run.frames() < player.Budget(options.framesPerSeed) && !stopped()) {
    Game& g = run.game();
    const Action a = player.Next(g);
    const int16_t tripBefore = g.s.tripNumber;
    const int32_t moneyBefore = g.s.money;
    const int16_t clockBefore = g.s.tripClock;
    played.push_back(a);
    const bool ok = run.Apply(a);
    if (options.actions)
      *options.actions << seed << ": " << Describe(a) << "  -> " << (g.ui.HasFront() ? g.ui[g.ui.Front()].name : "-")
                       << " trip " << g.s.tripNumber << " clock " << g.s.tripClock << " money " << g.s.money
                       << " sequence " << static_cast<int>(g.RunningSequence()) << '\n';
    if (!ok) return fail(run.failure(), run.failedStep());
    if (a.act >= Act::Jump) ++totals.shortcuts;
    if (a.act != Act::Frames && a.act != Act::Wait && a.act != Act::Keys && a.act < Act::Jump) ++totals.events;
    if (a.act == Act::Click && a.window == "Form3" && a.control == "Command1" && g.s.money < moneyBefore)
      ++totals.purchases;
    if ((a.act == Act::Frames || a.act == Act::Wait) && g.s.money > moneyBefore) ++totals.tripsWon;
    // A trip starts with an event (a button or an answer): a new trip
    // number, or the clock set going again (RESTART in trip 1).
    if (a.act != Act::Frames && a.act != Act::Wait && a.act < Act::Jump &&
        (g.s.tripNumber != tripBefore || g.s.tripClock > clockBefore)) {
      ++totals.tripsStarted;
      player.TripStarted();
      if (g.s.tripNumber == 1) player.NewGame();
      if (options.soak) {
        const MemoryUse m = ReadMemoryUse();
        report << "trip " << g.s.tripNumber << " starts: frame " << g.FramesRun() << ", peak RSS " << m.peakKb
               << " KiB, RSS " << m.currentKb << " KiB" << std::endl;
      }
    }
    if (g.RunningSequence() == Sequence::Ending) sawEnding = true;
    if (sawEnding && g.RunningSequence() == Sequence::None && g.ui[WindowId::splash]["cmdnew"].visible) {
      ++totals.endings;
      sawEnding = false;
      if (options.soak) {
        const MemoryUse m = ReadMemoryUse();
        report << "ending over: frame " << g.FramesRun() << ", peak RSS " << m.peakKb << " KiB, RSS " << m.currentKb
               << " KiB" << std::endl;
        break;
      }
    }
  }
  totals.frames += run.frames();
  totals.gameFrames += run.game().FramesRun();
  if (run.game().QuitRequested()) ++totals.quits;

  // The same seed and the same actions give the same trace, step by step.
  if (options.replayEvery != 0 && seed % options.replayEvery == 0 && !stopped()) {
    Run again(seed, options, surfaces);
    again.SetChecking(false);
    for (const Action& a : played) again.Apply(a);
    const auto& first = run.hashes();
    const auto& second = again.hashes();
    const size_t n = std::min(first.size(), second.size());
    size_t step = 0;
    while (step < n && first[step] == second[step]) ++step;
    if (step != n || first.size() != second.size())
      return fail("the replay of the same actions differs from step " + std::to_string(step + 1) + " of " +
                      std::to_string(first.size()),
                  step + 1);
    ++totals.replayedSeeds;
  }
  return true;
}

}  // namespace tw
