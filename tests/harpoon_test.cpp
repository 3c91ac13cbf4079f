// The harpoon's flight and return, the home test and the shock freeze.
#include <cmath>

#include "tests/boat_fixture.h"

namespace tw {

namespace {

class HarpoonTest : public BoatTest {
 protected:
  // Puts the harpoon at (x, y) on its way back with the reel at a standstill.
  void Returning(float x, float y) {
    GameState& s = st();
    s.harpoonState = HarpoonState::Ascending;
    s.harpoonX = x;
    s.harpoonY = y;
    s.reelLag = s.harpoonSpeed / s.reelDivisor;
  }
};

TEST_F(HarpoonTest, FlightCoversItsDistanceThenTurnsNextFrameWithTheTipKept) {
  struct Case {
    int steel, meteor;
    int speed, frames;
    double distance;
  };
  const Case cases[] = {{0, 0, 12, 48, 282}, {1, 0, 14, 56, 385}, {1, 1, 16, 64, 504}};
  Playing();
  for (const Case& c : cases) {
    st().harpoonState = HarpoonState::Idle;
    Give(kSteelHarpoon, c.steel);
    Give(kMeteorHarpoon, c.meteor);
    ASSERT_EQ(st().harpoonSpeed, c.speed);
    Frames(1);
    const GameState& s = st();
    const float startX = s.harpoonX, startY = s.harpoonY;
    Tap({Key::Space});
    int flown = 1;
    float lastY = s.harpoonY, tipX = s.tipX, tipY = s.tipY;
    while (s.harpoonState == HarpoonState::Descending && flown < 200) {
      Frames(1);
      if (s.harpoonState != HarpoonState::Descending) break;
      // Each move is a quarter pixel shorter than the one before.
      EXPECT_NEAR(lastY - s.harpoonY, -(c.speed - 0.25 * (flown + 1)), 1e-3) << "move " << flown + 1;
      ++flown;
      lastY = s.harpoonY;
      tipX = s.tipX;
      tipY = s.tipY;
    }
    EXPECT_EQ(flown, c.frames) << "speed " << c.speed;
    EXPECT_NEAR(s.harpoonY - startY, c.distance, 1e-3);
    EXPECT_EQ(s.harpoonX, startX);
    EXPECT_EQ(s.harpoonState, HarpoonState::Ascending);
    EXPECT_EQ(s.tipX, tipX);
    EXPECT_EQ(s.tipY, tipY);
    EXPECT_FLOAT_EQ(s.tipY, s.harpoonY + 39);
  }
}

TEST_F(HarpoonTest, FlightFollowsTheAimAndDriftsWithTheBoat) {
  Playing();
  st().harpoonAngle = 30;
  Frames(1);
  const float x0 = st().harpoonX, y0 = st().harpoonY;
  Tap({Key::Space});
  EXPECT_NEAR(st().harpoonX - x0, -11.75 * 0.5, 1e-4);
  EXPECT_NEAR(st().harpoonY - y0, 11.75 * std::sqrt(3.0) / 2, 1e-4);
  EXPECT_NEAR(st().tipX, st().harpoonX - 19.5, 1e-4);
  // A coasting boat pulls the flying harpoon sideways with it, by the speed
  // left after the boat's own step of the frame (2 slowed to 1.5).
  st().boatSpeed = 2;
  const float x1 = st().harpoonX;
  Frames(1);
  EXPECT_NEAR(st().harpoonX - x1, -11.5 * 0.5 + 1.5, 1e-4);
}

TEST_F(HarpoonTest, HookedCatchesBrakeTheFlight) {
  Playing();
  Frames(1);
  Tap({Key::Space});
  Fish& f = st().fishPool[0];
  f.name = "Test fish";
  f.hooked = true;
  f.weight = 1.5f;
  f.y = 400;  // kept below the landing line
  const float y0 = st().harpoonY;
  game().MoveHarpoon();
  // drag 0.25 (first move) + 0.25 + 1.5
  EXPECT_NEAR(st().harpoonY - y0, 12 - 2.0, 1e-5);
  EXPECT_FLOAT_EQ(st().harpoonDrag, 2.0f);
}

TEST_F(HarpoonTest, EmptyReturnStartsOutwardAndReachesFullSpeedAfterTwelveFrames) {
  Playing();
  Returning(217, 400);
  std::vector<double> moves;
  for (int k = 1; k <= 14; ++k) {
    const float y = st().harpoonY;
    game().MoveHarpoon();
    moves.push_back(y - st().harpoonY);  // toward the boat is positive
  }
  // Positions near y 400 hold about 3e-5 pixel in single precision.
  EXPECT_NEAR(moves[0], -1.0 / 12, 1e-4);
  for (int k = 2; k <= 12; ++k) EXPECT_NEAR(moves[k - 1] - moves[k - 2], 1.0 / 6, 1e-4) << "frame " << k;
  EXPECT_NEAR(moves[11], 1.75, 1e-4);
  EXPECT_NEAR(moves[12], 1.75, 1e-4);
  EXPECT_NEAR(moves[13], 1.75, 1e-4);
  EXPECT_EQ(st().reelLag, 0);
}

TEST_F(HarpoonTest, ReturnSpeedFollowsTheUpgrades) {
  struct Case {
    int steel, meteor, rewinder;
    double reel;
  };
  const Case cases[] = {{0, 0, 0, 2.0}, {1, 0, 0, 14 / 5.3}, {1, 1, 0, 16 / 4.6},
                        {0, 0, 1, 2.5}, {1, 0, 1, 14 / 4.1}, {1, 1, 1, 16 / 3.4}};
  Playing();
  for (const Case& c : cases) {
    Give(kSteelHarpoon, c.steel);
    Give(kMeteorHarpoon, c.meteor);
    Give(kRewinder, c.rewinder);
    Returning(217, 450);
    for (int k = 0; k < 40; ++k) game().MoveHarpoon();
    const float y = st().harpoonY;
    game().MoveHarpoon();
    EXPECT_NEAR(y - st().harpoonY, c.reel - 0.25, 1e-4) << c.steel << c.meteor << c.rewinder;
  }
}

TEST_F(HarpoonTest, LoadHeavierThanTheReelStillComesUpAtOnePixel) {
  Playing();
  Fish& f = st().fishPool[0];
  f.name = "Heavy";
  f.hooked = true;
  f.weight = 3;  // load 3.25 against a reel of 2
  Returning(217, 450);
  std::vector<double> moves;
  for (int k = 1; k <= 8; ++k) {
    const float y = st().harpoonY;
    game().MoveHarpoon();
    moves.push_back(y - st().harpoonY);
  }
  EXPECT_FLOAT_EQ(st().harpoonDrag, 1);
  // The lag falls by a third per frame: 1 - (2 - k/3) until it is gone.
  for (int k = 1; k <= 8; ++k) EXPECT_NEAR(moves[k - 1], 1 - std::max(0.0, 2 - k / 3.0), 1e-4) << "frame " << k;

  // A hooked seabed item weighs on the return too.
  f = Fish{};
  st().seabedItems[3].name = "Chest";
  st().seabedItems[3].hooked = true;
  st().seabedItems[3].weight = 0.5f;
  game().MoveHarpoon();
  EXPECT_FLOAT_EQ(st().harpoonDrag, 0.75f);
}

TEST_F(HarpoonTest, HomeTestUsesSignedOffsetsOrTheCentreLine) {
  struct Case {
    float angle, offX, offY;
    bool home;
  };
  // Offsets from the boat's centre; a harpoon with the reel at a standstill
  // barely moves, so these are the offsets the test sees.
  // clang-format off
  const Case cases[] = {
      {30, -100, 11, true},    // out to the left: x always passes
      {30, -100, 13, false},
      {-30, 100, 11, false},   // out to the right: x must be close too
      {-30, 11, 11, true},
      {-30, 100, -0.5f, true},  // risen to the boat's centre line
      {0, 0, 11.9f, true},
      {0, 0, 12.1f, false},
  };
  // clang-format on
  Playing();
  Give(kStabilizer, 1);
  Frames(1);
  for (const Case& c : cases) {
    GameState& s = st();
    s.harpoonAngle = c.angle;
    const float cx = s.boatX + kBoatW / 2.0f, cy = s.boatY + kBoatH / 2.0f;
    Returning(cx + c.offX, cy + c.offY);
    // A lag that leaves the first return step at zero.
    s.reelLag = s.harpoonSpeed / s.reelDivisor - 0.25f + 1.0f / 6.0f;
    game().MoveHarpoon();
    EXPECT_EQ(s.harpoonState == HarpoonState::Idle, c.home) << c.angle << " " << c.offX << " " << c.offY;
    if (c.home) {
      EXPECT_EQ(s.harpoonX, cx);
      EXPECT_EQ(s.harpoonY, cy);  // the boat's centre; the idle step lifts it to the pivot
      game().MoveHarpoon();
      EXPECT_EQ(s.harpoonY, cy - 10);
    }
  }
}

TEST_F(HarpoonTest, ShockFreezesTheHarpoonWhereItWasHit) {
  Playing();
  Frames(1);
  Tap({Key::Space});
  Frames(10);
  GameState& s = st();
  // What the hit test does to an electric creature.
  s.shockTime = 75;
  s.harpoonState = HarpoonState::Ascending;
  const float x = s.harpoonX, y = s.harpoonY, tx = s.tipX, ty = s.tipY;
  Frames(74);
  EXPECT_EQ(s.shockTime, 1);
  EXPECT_EQ(s.harpoonX, x);
  EXPECT_EQ(s.harpoonY, y);
  EXPECT_EQ(s.tipX, tx);
  EXPECT_EQ(s.tipY, ty);
  // The frame that counts the shock out moves the harpoon again.
  Frames(1);
  EXPECT_EQ(s.shockTime, 0);
  EXPECT_NE(s.harpoonY, y);
  EXPECT_EQ(s.harpoonState, HarpoonState::Ascending);
}

TEST_F(HarpoonTest, WholeShotComesHomeAndIdleHarpoonFollowsTheBoat) {
  Playing();
  Frames(1);
  Tap({Key::Space});
  int frames = 1;
  while (st().harpoonState != HarpoonState::Idle && frames < 1000) {
    Frames(1);
    ++frames;
  }
  EXPECT_EQ(st().harpoonState, HarpoonState::Idle);
  // 48 out, one to turn, then about 282 / 1.75 frames back.
  EXPECT_GT(frames, 48 + 1 + 140);
  EXPECT_LT(frames, 48 + 1 + 180);
  Frames(1);
  EXPECT_FLOAT_EQ(st().harpoonX, PivotX());
  EXPECT_FLOAT_EQ(st().harpoonY, PivotY());
  EXPECT_EQ(st().harpoonDrag, 0);
  EXPECT_FLOAT_EQ(st().reelLag, 2);
}

TEST_F(HarpoonTest, IdleHarpoonClearsStaleBubblesUnlessAnExplosionShows) {
  struct Case {
    uint32_t age;
    int16_t blastTime;
    size_t left;
  };
  const Case cases[] = {{1000, 0, 2}, {1001, 0, 1}, {5000, 3, 2}};
  Playing();
  for (const Case& c : cases) {
    GameState& s = st();
    s.blastTime = c.blastTime;
    game().EmptyBubbles();
    Bubble b;
    b.born = harness().tick().now - c.age;
    s.bubbles.push_back(b);
    game().MoveHarpoon();
    EXPECT_EQ(s.bubbles.size(), c.left) << "age " << c.age;
  }
}

}  // namespace

}  // namespace tw
