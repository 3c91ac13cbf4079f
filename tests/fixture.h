// The test fixtures' family: every one owns a fresh game on the harness,
// with the pictures loaded once, and a random source the test can script.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "sim/harness.h"

namespace tw {

// The pictures as the game loads them; each test gets its own copy.
const Surfaces& LoadedSurfaces();

// Random numbers from a queue the test fills, and once it is empty from a
// seeded sequence (the same one the harness would use for that seed).
class ScriptedRandom final : public Random {
 public:
  explicit ScriptedRandom(uint64_t seed) : fallback_(seed) {}
  std::deque<double> queue;
  int drawn = 0;
  double Rnd() override {
    ++drawn;
    if (queue.empty()) return fallback_.Rnd();
    const double v = queue.front();
    queue.pop_front();
    return v;
  }

 private:
  SeededRandom fallback_;
};

// The value that makes Int(Rnd x n) come out as k.
inline double Pick(int k, int n) { return (k + 0.5) / n; }

inline bool Contains(const std::vector<std::string>& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

HarnessOptions DefaultOptions();

class GameTest : public ::testing::Test {
 protected:
  explicit GameTest(const HarnessOptions& options = DefaultOptions());
  Game& game() { return harness_.game(); }
  GameState& st() { return harness_.game().s; }
  Harness& harness() { return harness_; }
  FakeTick& tick() { return harness_.tick(); }
  // Starts a game from the title screen: NEW GAME.
  void NewGame();
  // Runs n frames 25 ms apart.
  void Frames(int n);
  // Runs frames until the opening banner has handed over (58 frames).
  void PastBanner();
  std::vector<std::string> Sounds() { return harness_.sound().TakeLog(); }
  void SetSfx(bool on) { game().ui[WindowId::opts]["sfx_on"].checked = on ? 1 : 0; }
  // Queues the next random numbers the game draws.
  void Script(std::initializer_list<double> values) { random_.queue.insert(random_.queue.end(), values); }

  Surfaces surfaces_;
  ScriptedRandom random_;
  Harness harness_;
};

}  // namespace tw
