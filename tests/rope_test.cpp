// The rope: its target shape, the sag by harpoon state and the step-limited moves.
#include <cmath>

#include "tests/boat_fixture.h"

namespace tw {

namespace {

class RopeTest : public BoatTest {};

// With the aim straight down and the harpoon at the pivot, one UpdateRope sets the top point 30
// above the pivot and the end target 40 below it, so the line is 40 long with no lean and an idle
// sag of 24.
TEST_F(RopeTest, IdleStraightDownHangsFortyPixelsWithPointFourDeepest) {
  Playing();
  GameState& s = st();
  s.harpoonAngle = 0;
  s.harpoonX = PivotX();
  s.harpoonY = PivotY();
  game().UpdateRope();
  const RopePoint& top = s.rope[0];
  EXPECT_NEAR(top.x, PivotX(), 1e-4);
  EXPECT_FLOAT_EQ(top.y, PivotY() - 30);
  EXPECT_FLOAT_EQ(s.rope[7].targetY - top.y, 40);
  EXPECT_FLOAT_EQ(s.ropeLength, 40);
  EXPECT_NEAR(s.ropeAngle, 0, 1e-6);
  EXPECT_EQ(s.ropeSag, 24);
  // Along the line i * 5, plus the sag 24 * sin(i * 22.5 degrees).
  const double expected[7] = {0, 5 + 9.1844, 10 + 16.9706, 15 + 22.1731, 20 + 24, 25 + 22.1731, 30 + 16.9706};
  // Points 0 to 6 are checked against the formula; for example point 1 sits at 5 + 24 × sin 22.5°
  // ≈ 14.18 below the top and keeps the top's x.
  for (int i = 0; i <= 6; ++i) {
    EXPECT_NEAR(s.rope[static_cast<size_t>(i)].targetY - top.y, expected[i], 1e-3) << "point " << i;
    EXPECT_NEAR(s.rope[static_cast<size_t>(i)].targetX, top.x, 1e-4) << "point " << i;
  }
  // Point 4 takes the full sag, 20 + 24 = 44, which makes it the deepest point.
  EXPECT_FLOAT_EQ(s.rope[4].targetY - top.y, 44);
}

TEST_F(RopeTest, TiltedAimPutsTheHandleEndBehindThePivot) {
  Playing();
  GameState& s = st();
  s.harpoonAngle = 30;  // tip to the left, so the handle's back end goes right and up
  s.harpoonX = PivotX();
  s.harpoonY = PivotY();
  game().UpdateRope();
  // The top point is 30 from the pivot along the handle, which is 30 × sin 30° = 15 across and 30
  // × cos 30° ≈ 25.98 up.
  EXPECT_NEAR(s.rope[0].x - PivotX(), 15, 1e-4);
  EXPECT_NEAR(s.rope[0].y - PivotY(), -30 * std::sqrt(3.0) / 2, 1e-4);
  EXPECT_NEAR(s.rope[7].targetX - PivotX(), -5, 1e-4);
  // The line leans 30 degrees: 20 pixels across over 34.6 up.
  EXPECT_NEAR(s.ropeAngle, -M_PI / 6, 1e-5);
  EXPECT_NEAR(s.ropeLength, 40, 1e-4);
}

// The table fits a move of 12 a frame, with a snap once the gap left is at most 12. For example,
// 37 goes to 25, then 13, then 1, and snaps on the third frame, while 24 goes to 12 and snaps on
// the first. A distance of 0 never enters the loop.
TEST_F(RopeTest, PointsMoveAtMostOneStepPerAxisAndSnapWithinAStep) {
  struct Case {
    float distance;
    int frames;  // to reach the target with step 12
  };
  const Case cases[] = {{30, 2}, {24, 1}, {12, 1}, {-30, 2}, {36, 2}, {37, 3}, {0, 0}};
  Playing();
  for (const Case& c : cases) {
    GameState& s = st();
    s.harpoonAngle = 0;
    s.harpoonX = 300;
    s.harpoonY = 300;
    RopePoint& end = s.rope[7];
    ASSERT_EQ(end.step, 12);
    end.x = 300 + c.distance;
    // Since y already sits on its target, y must not move while x catches up, so each axis moves
    // on its own.
    end.y = 310;  // already on its target
    int frames = 0;
    // The cap of 10 frames stops the loop if the point never lands exactly on 300.
    while (end.x != 300 && frames < 10) {
      game().UpdateRope();
      ++frames;
    }
    EXPECT_EQ(frames, c.frames) << "from " << c.distance;
    EXPECT_EQ(end.y, 310);
  }
}

// Idle sets the sag to 24 at once. Descending sets it to 0.8 × speed, so speed 12 gives 9.6 and
// speed 16 gives 12.8. Ascending takes 0.2 off and stops at 0.
TEST_F(RopeTest, SagFollowsTheHarpoonState) {
  struct Case {
    HarpoonState state;
    int speed;
    float sagBefore, sagAfter;
  };
  const Case cases[] = {
      {HarpoonState::Idle, 12, 3, 24},           {HarpoonState::Descending, 12, 24, 9.6f},
      {HarpoonState::Descending, 16, 24, 12.8f}, {HarpoonState::Ascending, 12, 9.6f, 9.4f},
      {HarpoonState::Ascending, 12, 0.1f, 0},    {HarpoonState::Ascending, 12, 0, 0},
  };
  Playing();
  for (const Case& c : cases) {
    GameState& s = st();
    s.harpoonState = c.state;
    s.harpoonSpeed = static_cast<int16_t>(c.speed);
    s.harpoonX = PivotX();
    s.harpoonY = 300;
    s.ropeSag = c.sagBefore;
    game().UpdateRope();
    EXPECT_NEAR(s.ropeSag, c.sagAfter, 1e-5) << "from " << c.sagBefore;
  }
}

// Both harpoon upgrades raise the speed to 16, yet every point keeps the step of 12 it was given
// at the trip start. The sag still follows the current speed: 0.8 × 16 = 12.8.
TEST_F(RopeTest, PointsKeepTheirTripStartStepWhenTheHarpoonGetsFaster) {
  Playing();
  Give(kSteelHarpoon, 1);
  Give(kMeteorHarpoon, 1);
  ASSERT_EQ(st().harpoonSpeed, 16);
  for (const RopePoint& p : st().rope) EXPECT_EQ(p.step, 12);
  Frames(1);
  Tap({Key::Space});
  EXPECT_FLOAT_EQ(st().ropeSag, 12.8f);
}

// Twenty idle frames let the moving points reach the idle shape, with 44 at the deepest point and
// 40 at the end. Firing sets the sag to 0.8 × 12 = 9.6, and it holds there for as long as the
// harpoon descends.
TEST_F(RopeTest, SettlesOnTheIdleShapeAndTightensWhenFired) {
  Playing();
  Frames(20);
  GameState& s = st();
  EXPECT_NEAR(s.rope[4].y - s.rope[0].y, 44, 1e-3);
  EXPECT_NEAR(s.rope[7].y - s.rope[0].y, 40, 1e-3);
  Tap({Key::Space});
  EXPECT_FLOAT_EQ(s.ropeSag, 9.6f);
  Frames(47);
  ASSERT_EQ(s.harpoonState, HarpoonState::Descending);
  EXPECT_FLOAT_EQ(s.ropeSag, 9.6f);
  // From the frame that turns the harpoon, the sag shrinks by 0.2 a frame.
  Frames(1);
  ASSERT_EQ(s.harpoonState, HarpoonState::Ascending);
  EXPECT_NEAR(s.ropeSag, 9.4, 1e-5);
  Frames(1);
  EXPECT_NEAR(s.ropeSag, 9.2, 1e-5);
}

}  // namespace

}  // namespace tw
