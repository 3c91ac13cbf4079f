// A fresh game on the harness for each test, with the pictures loaded once.
#pragma once

#include <gtest/gtest.h>

#include "sim/harness.h"

namespace tw {

// The pictures as the game loads them; each test gets its own copy.
const Surfaces& LoadedSurfaces();

class GameTest : public ::testing::Test {
 protected:
  GameTest();
  Game& game() { return harness_.game(); }
  GameState& st() { return harness_.game().s; }
  Harness& harness() { return harness_; }
  // Starts a game from the title screen: NEW GAME.
  void NewGame();
  // Runs n frames 25 ms apart.
  void Frames(int n);
  // Runs frames until the opening banner has handed over (58 frames).
  void PastBanner();
  std::vector<std::string> Sounds() { return harness_.sound().TakeLog(); }

  Surfaces surfaces_;
  Harness harness_;
};

HarnessOptions DefaultOptions();

}  // namespace tw
