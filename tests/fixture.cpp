/*
 * Sets up every game test: the pictures are loaded once and copied into each test, the default
 * seed is 7 and the default start tick 100000, and helpers run 25 ms frames.
 */
#include "tests/fixture.h"

namespace tw {

const Surfaces& LoadedSurfaces() {
  // The lambda runs on the first call only; every later call gets the same object back.
  static const Surfaces loaded = [] {
    Surfaces s;
    LoadSurfaces(s);
    return s;
  }();
  return loaded;
}

HarnessOptions DefaultOptions() {
  HarnessOptions o;
  o.seed = 7;
  o.startTick = 100000;
  return o;
}

// Members are built in declaration order, so surfaces_ and random_ exist before harness_, which is
// handed references to both.
GameTest::GameTest(const HarnessOptions& options)
    : surfaces_(LoadedSurfaces()), random_(options.seed), harness_(options, surfaces_, random_) {}

void GameTest::NewGame() { ASSERT_TRUE(game().Click("splash", "cmdnew")); }

void GameTest::Frames(int n) {
  for (int i = 0; i < n; ++i) harness_.Advance(25, nullptr);
}

void GameTest::PastBanner() { Frames(58); }

}  // namespace tw
