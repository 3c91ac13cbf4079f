/*
 * Tests the game's start-up: the trip targets, the rounding and seeded random helpers, the sound
 * bank and title shown at program start, the state that a new game and a new trip derive from
 * owned items, and the frame loop's pacing, banner, pause and quit. The GameTest fixture supplies
 * game(), st(), harness(), Sounds() and the frame stepping. Cases that need a trip running call
 * NewGame() first.
 */
#include <cmath>

#include "tests/fixture.h"

namespace tw {

// Takes the trip number from 1 to 20. Trip 1's 120 is also the target that NewGame shows in
// Label5.
int32_t TripTarget(int n);

TEST(TripTarget, AllTwentyTrips) {
  const int32_t expected[20] = {120,  220,  340,  480,  650,  840,  1050, 1290, 1550, 1840,
                                2150, 2490, 2860, 3250, 3670, 4130, 4610, 5120, 5660, 6240};
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(TripTarget(n), expected[n - 1]) << "trip " << n;
}

TEST(Rounding, HalvesGoToEvenAndFloorIsFloor) {
  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -0.5 gives 0 and 13.5 gives 14.
  // Floor goes toward minus infinity, so -0.25 gives -1.
  EXPECT_EQ(ToInteger(2.5), 2);
  EXPECT_EQ(ToInteger(3.5), 4);
  EXPECT_EQ(ToInteger(-0.5), 0);
  EXPECT_EQ(ToInteger(13.5), 14);
  EXPECT_EQ(Floor(-0.25), -1);
  EXPECT_EQ(Floor(639.999), 639);
  // Far out of range the value wraps instead of failing.
  EXPECT_EQ(ToInteger(40000.0), static_cast<int16_t>(40000));
  // 1e300 gives the same result as INT32_MAX cast to 16 bits.
  EXPECT_EQ(ToInteger(1e300), static_cast<int16_t>(INT32_MAX));
}

TEST(Random, SameSeedSameSequenceAndInRange) {
  SeededRandom a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    const double x = a.Rnd();
    EXPECT_EQ(x, b.Rnd());
    EXPECT_GE(x, 0.0);
    EXPECT_LT(x, 1.0);
    // Seed 43 only has to differ from seed 42 once in 1000 draws.
    differs |= x != c.Rnd();
  }
  EXPECT_TRUE(differs);
}

class StartTest : public GameTest {};

TEST_F(StartTest, ProgramStartLoadsTheBankInOrderAndShowsTheTitle) {
  const auto log = Sounds();
  // 24 entries: "init" followed by 23 loads, with the looping sounds marked "loop".
  ASSERT_EQ(log.size(), 24u);
  EXPECT_EQ(log[0], "init");
  EXPECT_EQ(log[1], "load harp_fire.wav");
  EXPECT_EQ(log[6], "load sea.wav loop");
  EXPECT_EQ(log[9], "load engine.wav loop");
  EXPECT_EQ(log[10], "load engine_moving.wav loop");
  EXPECT_EQ(log[23], "load STW03.wav");
  const Window& splash = game().ui[WindowId::splash];
  EXPECT_TRUE(splash.visible);
  EXPECT_EQ(splash.tag, "0");
  EXPECT_EQ(splash.Find("cmdnew")->caption, "NEW GAME");
  EXPECT_TRUE(splash.Find("Command1")->visible);
  EXPECT_FALSE(game().ui[WindowId::Form1].visible);
}

TEST_F(StartTest, NewGameSetsUpTripOne) {
  NewGame();
  const GameState& s = st();
  EXPECT_EQ(s.tripNumber, 1);
  EXPECT_EQ(s.tripTarget, 120);
  EXPECT_EQ(s.tripClock, 60);
  EXPECT_EQ(s.fishCount, 12);
  EXPECT_EQ(s.seabedCount, 20);
  ASSERT_EQ(s.fishPool.size(), 12u);
  // The pool always has 12 slots, and on trip 1 only the first six hold a fish.
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(s.fishPool[i].name.empty(), i >= 6) << "slot " << i;
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_GE(s.fishPool[i].x, 0);
    EXPECT_LT(s.fishPool[i].x, 640);
    // Nothing from a later trip comes up on trip 1.
    EXPECT_LE(s.fishPool[i].minTrip, 1);
  }
  EXPECT_EQ(s.seabedItems[0].name, "Pearl");
  // The pearl sits 2 pixels right of the clam at y 453.
  EXPECT_EQ(s.seabedItems[0].x, s.clamX + 2);
  EXPECT_EQ(s.seabedItems[0].y, 453);
  EXPECT_GE(s.clamX, 50);
  EXPECT_LE(s.clamX, 199);
  EXPECT_GE(s.clamWait, 150);
  EXPECT_LE(s.clamWait, 399);
  EXPECT_EQ(s.harpoonSpeed, 12);
  EXPECT_FLOAT_EQ(s.reelDivisor, 6.0f);
  EXPECT_EQ(s.harpoonX, 217.0f);
  EXPECT_EQ(s.harpoonY, 98.0f);
  EXPECT_EQ(s.rope.size(), 8u);
  EXPECT_EQ(s.rope[3].y, 138.0f);
  EXPECT_EQ(s.rope[7].targetY, 98.0f);
  EXPECT_FALSE(s.clockRunning);
  EXPECT_EQ(game().ui[WindowId::splash].height, 270);
  const Window& form1 = game().ui[WindowId::Form1];
  EXPECT_TRUE(form1.visible);
  EXPECT_EQ(form1.Find("Label5")->caption, "Target : 0 / 120");
  EXPECT_EQ(form1.Find("Label3")->caption, "Trip 1");
  EXPECT_EQ(form1.Find("Label7")->caption, "60");
  EXPECT_TRUE(form1.Find("track(0)")->border);
}

TEST_F(StartTest, ItemsChangeTheDerivedValues) {
  struct Case {
    std::vector<int> items;
    int clock, fish, seabed, speed;
    float reel, aim;
  };
  const Case cases[] = {
      {{}, 60, 12, 20, 12, 6.0f, 1.0f},
      {{kMagicTimer, kFishFood, kPirateMap}, 80, 22, 50, 12, 6.0f, 1.0f},
      {{kSteelHarpoon}, 60, 12, 20, 14, 5.3f, 1.0f},
      {{kSteelHarpoon, kMeteorHarpoon, kRewinder, kVitaminDrink}, 60, 12, 20, 16, 3.4f, 3.0f},
  };
  for (const Case& c : cases) {
    // Counts are zeroed for each row, so items owned in one row never carry into the next.
    for (auto& item : st().inventory) item.count = 0;
    for (int i : c.items) st().inventory[static_cast<size_t>(i)].count = 1;
    // With tripNumber at 0, StartTrip sets up trip 1. Rows 2 and 4 show the timer adding 20 to the
    // clock, the fish food adding 10 fish, the map adding 30 seabed items, and each harpoon
    // raising the speed and lowering the reel divisor.
    st().tripNumber = 0;
    game().StartTrip();
    EXPECT_EQ(st().tripClock, c.clock);
    EXPECT_EQ(st().fishCount, c.fish);
    EXPECT_EQ(st().seabedItems.size(), static_cast<size_t>(c.seabed));
    EXPECT_EQ(st().harpoonSpeed, c.speed);
    EXPECT_NEAR(st().reelDivisor, c.reel, 1e-5);
    EXPECT_EQ(st().aimStep, c.aim);
  }
}

TEST_F(StartTest, FramesAreAtLeast25MsApartWithNoCatchUp) {
  NewGame();
  const uint64_t before = game().FramesRun();
  // 24 ms is one short of the 25 ms frame spacing, so no frame runs until the next millisecond.
  harness().Advance(24, nullptr);
  EXPECT_EQ(game().FramesRun(), before);
  harness().Advance(1, nullptr);
  EXPECT_EQ(game().FramesRun(), before + 1);
  // A long gap gives one frame, not several.
  harness().Advance(500, nullptr);
  EXPECT_EQ(game().FramesRun(), before + 2);
  // After the long gap the next frame is again 25 ms away.
  EXPECT_EQ(game().NextWakeDelay(), 25);
}

TEST_F(StartTest, TheBannerStartsTheClockOnItsFiftyEighthFrame) {
  NewGame();
  // The 57th frame still leaves the clock and input off.
  Frames(57);
  EXPECT_FALSE(st().clockRunning);
  EXPECT_FALSE(st().inputEnabled);
  Frames(1);
  EXPECT_TRUE(st().clockRunning);
  EXPECT_TRUE(st().inputEnabled);
}

TEST_F(StartTest, PauseKeyStopsAndResumesTheLoop) {
  NewGame();
  Frames(3);
  ASSERT_TRUE(game().KeyPress('p'));
  EXPECT_TRUE(game().ui[WindowId::Form1].Find("Label8")->visible);
  const uint64_t frames = game().FramesRun();
  Frames(10);
  EXPECT_EQ(game().FramesRun(), frames);
  EXPECT_FALSE(game().FrameLoopActive());
  EXPECT_EQ(game().NextWakeDelay(), -1);  // nothing to wake for: no spinning
  // An upper-case P resumes the loop as well.
  ASSERT_TRUE(game().KeyPress('P'));
  Frames(1);
  EXPECT_EQ(game().FramesRun(), frames + 1);
}

TEST_F(StartTest, QuitReleasesTheSoundOutput) {
  // Drains the load log, so the check below sees only the calls that quit makes.
  Sounds();
  ASSERT_TRUE(game().Click("splash", "cmdquit"));
  EXPECT_TRUE(game().QuitRequested());
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"stop all", "free stream", "free all"}));
}

}  // namespace tw
