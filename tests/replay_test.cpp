// Golden replays: a seed and a script played through the harness must give
// the same game, frame for frame, as when the replay was recorded. When a
// change to the game is meant to alter play, re-record with
//   TIDEWAKE_RECORD_GOLDEN=1 build/tests/logic_tests --gtest_filter='Replay*'
// and look over the difference before committing it.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/fixture.h"

namespace tw {
namespace {

#ifndef TIDEWAKE_SOURCE_DIR
#define TIDEWAKE_SOURCE_DIR "."
#endif

// One line a frame with what play is made of.
std::string Summary(Game& g) {
  const GameState& s = g.s;
  std::ostringstream line;
  line << g.FramesRun() << " trip " << s.tripNumber << " clock " << s.tripClock << " earned " << s.tripEarnings
       << " money " << s.money << " boat " << s.boatX << "," << s.boatY << " harpoon "
       << HarpoonStateName(s.harpoonState) << " tip " << s.tipX << "," << s.tipY << " clam " << s.clamFrame << " fish";
  for (const Fish& f : s.fishPool) {
    if (f.name.empty()) continue;
    line << " [" << f.name << " " << f.x << "," << f.y << (f.hooked ? " hooked" : "") << (f.landed ? " landed" : "")
         << "]";
  }
  line << " bubbles " << s.bubbles.size() << " screen " << g.ui[WindowId::splash].tag
       << (g.ui[WindowId::splash].visible ? " title" : "");
  return line.str();
}

std::vector<Command> Script(const std::string& text) {
  std::istringstream in(text);
  std::vector<Command> commands;
  ScriptError error;
  EXPECT_TRUE(ParseScript(in, commands, error)) << error.line << ": " << error.reason;
  return commands;
}

void Replay(const std::string& name, uint64_t seed, const std::string& script) {
  Surfaces surfaces = LoadedSurfaces();
  HarnessOptions options;
  options.seed = seed;
  Harness harness(options, surfaces);
  std::vector<std::string> lines;
  std::ostringstream notes;
  for (const Command& c : Script(script)) {
    if (c.verb == "frames") {
      // Every fifth frame is enough: a game that parts from its recording
      // stays apart.
      for (long i = 0; i < c.number; ++i)
        if (harness.Advance(options.frameMs, nullptr) && harness.game().FramesRun() % 5 == 0)
          lines.push_back(Summary(harness.game()));
    } else {
      harness.Execute(c, nullptr, notes);
    }
  }
  const std::string path = std::string(TIDEWAKE_SOURCE_DIR) + "/tests/golden/" + name + ".txt";
  if (std::getenv("TIDEWAKE_RECORD_GOLDEN")) {
    std::ofstream out(path);
    for (const auto& l : lines) out << l << '\n';
    GTEST_SKIP() << "recorded " << path;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in) << "no recording at " << path;
  std::vector<std::string> golden;
  for (std::string l; std::getline(in, l);) golden.push_back(l);
  for (size_t i = 0; i < std::min(lines.size(), golden.size()); ++i)
    ASSERT_EQ(lines[i], golden[i]) << "the replay parts from its recording at line " << i + 1;
  ASSERT_EQ(lines.size(), golden.size());
}

std::string FireAllTrip() {
  std::string s = "click splash.cmdnew\nframes 60\n";
  for (int i = 0; i < 130; ++i) s += "down space\nframes 2\nup space\nframes 18\n";
  return s;
}

TEST(Replay, TripOneFiringStraightDownUntilTheTripIsJudged) { Replay("trip1_fire", 2, FireAllTrip()); }

TEST(Replay, AimingMovingAndADepthChargeWithEveryUpgrade) {
  std::string s =
      "click splash.cmdnew\n"
      "give 7 1\ngive 0 1\ngive 2 1\ngive 1 1\ngive 8 3\ngive 3 1\n"
      "frames 60\n"
      "down x\nframes 20\nup x\nframes 10\n"
      "down enter\nframes 1\nup enter\nframes 30\n"
      "down left\nframes 12\nup left\ndown space\nframes 1\nup space\nframes 150\n"
      "down a\nframes 40\nup a\ndown right\nframes 25\nup right\ndown space\nframes 1\nup space\nframes 200\n";
  Replay("upgrades", 5, s);
}

}  // namespace
}  // namespace tw
