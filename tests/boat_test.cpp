// Keys, aiming, firing, the boat's motion, coasting, bobbing and recoil.
#include <cmath>

#include "tests/boat_fixture.h"

namespace tw {

namespace {

// Adds nothing to BoatTest; it only groups the key tests under one name.
class InputTest : public BoatTest {};

// A held key reads negative and a free one reads 0. s is a reference into the live state, so the
// later checks see the values after the latest frames.
TEST_F(InputTest, KeysAreReadEachFrameAndKeptThroughAShock) {
  Playing();
  Hold({Key::Left, Key::Enter, Key::S});
  Frames(1);
  const GameState& s = st();
  EXPECT_LT(s.keyLeft, 0);
  EXPECT_LT(s.keyEnter, 0);
  EXPECT_LT(s.keyS, 0);
  EXPECT_EQ(s.keyRight, 0);
  EXPECT_EQ(s.keySpace, 0);
  EXPECT_EQ(s.keyUp, 0);

  // During a shock no key is read: the old values stay.
  st().shockTime = 75;
  ReleaseAll();
  Hold({Key::Space});
  // Seventy-five frames use up the shock, with Left still read as held and Space as free. Only the
  // next frame reads the keys again, and the held Space fires in that same frame.
  Frames(75);
  EXPECT_LT(s.keyLeft, 0);
  EXPECT_EQ(s.keySpace, 0);
  EXPECT_EQ(s.harpoonState, HarpoonState::Idle);
  Frames(1);
  EXPECT_EQ(s.keyLeft, 0);
  EXPECT_LT(s.keySpace, 0);
  EXPECT_EQ(s.harpoonState, HarpoonState::Descending);
}

// Left raises the angle and Right lowers it. Only the starting angle is compared with the bound,
// so 59.5 with a step of 3 passes it to 62.5, and from 62.5 Left does nothing more.
TEST_F(InputTest, AimTurnsWithTheBoundTestedBeforeTheStep) {
  struct Case {
    float start, step;
    bool left, right;
    float expected;
  };
  // clang-format off
  const Case cases[] = {
      {59.5f, 3, true, false, 62.5f},    // overshoots by less than a step
      {62.5f, 3, true, false, 62.5f},    // no further
      {62.5f, 3, false, true, 59.5f},    // Right still works
      {-59.5f, 3, false, true, -62.5f},  // the same on the other side
      {-62.5f, 3, false, true, -62.5f},
      {0, 1, true, true, 0},             // both: left then right, back where it was
      {60, 1, true, true, 59},           // both at the bound: only right acts
      {10, 5, true, false, 15},
  };
  // clang-format on
  Playing();
  for (const Case& c : cases) {
    st().harpoonAngle = c.start;
    st().aimStep = c.step;
    ReleaseAll();
    // In the case with both keys at 60 the result is 59: Left is tested first and refused at the
    // bound, then Right steps down. Tested the other way round, the angle would end at 60.
    if (c.left) Hold({Key::Left});
    if (c.right) Hold({Key::Right});
    Frames(1);
    EXPECT_FLOAT_EQ(st().harpoonAngle, c.expected) << "from " << c.start << " step " << c.step;
  }
}

TEST_F(InputTest, SpaceWithLeftTurnsFirstThenFiresAlongTheNewAim) {
  Playing();
  const float x0 = PivotX();
  // Both keys are pressed in one tap. The aim goes from 0 to 1 before the shot, so the harpoon
  // leaves along 1 degree, not 0.
  Tap({Key::Space, Key::Left});
  const GameState& s = st();
  EXPECT_FLOAT_EQ(s.harpoonAngle, 1);
  EXPECT_EQ(s.harpoonState, HarpoonState::Descending);
  // The first move, 11.75 pixels along the turned aim: left of the pivot.
  EXPECT_NEAR(s.harpoonX - x0, -11.75 * std::sin(1 * M_PI / 180), 1e-4);
  EXPECT_EQ(SoundsOf("harp_fire"), std::vector<std::string>{"play harp_fire.wav"});
}

TEST_F(InputTest, SpaceWithZFiresAndTheBoatStaysPut) {
  Playing();
  Give(kOutboardEngine, 1);
  const float x0 = st().boatX;
  // With an engine, Z alone would move the boat, so an unchanged boatX and a speed of 0 show that
  // firing blocks the move key in the shot's frame.
  Tap({Key::Space, Key::Z});
  EXPECT_EQ(st().harpoonState, HarpoonState::Descending);
  EXPECT_EQ(st().boatSpeed, 0);
  EXPECT_EQ(st().boatX, x0);
  // While the harpoon is out the move keys do nothing.
  Hold({Key::Z});
  Frames(5);
  EXPECT_EQ(st().boatX, x0);
}

TEST_F(InputTest, FiringSoundFollowsTheHarpoonGrade) {
  struct Case {
    int steel, meteor;
    const char* sound;
  };
  const Case cases[] = {{0, 0, "play harp_fire.wav"}, {1, 0, "play harp_fire2.wav"}, {1, 1, "play harp_fire3.wav"}};
  Playing();
  for (const Case& c : cases) {
    // The harpoon is set back to Idle so the next tap can fire. The lift goes back to 0 so the 5
    // read afterwards comes from this shot alone.
    st().harpoonState = HarpoonState::Idle;
    st().boatLift = 0;
    Give(kSteelHarpoon, c.steel);
    Give(kMeteorHarpoon, c.meteor);
    Tap({Key::Space});
    EXPECT_EQ(SoundsOf("harp_fire"), std::vector<std::string>{c.sound});
    EXPECT_EQ(st().boatLift, 5);  // 6, used once in the shot's frame
  }
}

TEST_F(InputTest, MoveKeysLastOneTestedWins) {
  struct Case {
    std::vector<Key> keys;
    int engines;
    float moved;  // in the first frame
  };
  // The pairs show that X is tested after Z, and A or S after both, so Z held with A moves only
  // A's 0.9. Each engine adds 2 to a fast key's first step: 0.9, 2.9, 4.9.
  const Case cases[] = {
      {{Key::Z}, 0, -0.9f},         {{Key::X}, 0, 0.9f},         {{Key::Z}, 1, -2.9f},
      {{Key::X}, 2, 4.9f},          {{Key::A}, 2, -0.9f},        {{Key::S}, 2, 0.9f},
      {{Key::Z, Key::A}, 2, -0.9f}, {{Key::Z, Key::S}, 2, 0.9f}, {{Key::X, Key::Z}, 2, 4.9f},
  };
  Playing();
  for (const Case& c : cases) {
    // Both engine counts are set for every case, so none is left over from the case before.
    Give(kOutboardEngine, c.engines >= 1 ? 1 : 0);
    Give(kOutboardEngine2, c.engines >= 2 ? 1 : 0);
    st().boatX = 200;
    st().boatSpeed = 0;
    // Released first so that no key from the previous case stays held.
    ReleaseAll();
    Hold(c.keys);
    Frames(1);
    EXPECT_NEAR(st().boatX - 200, c.moved, 1e-5) << "engines " << c.engines;
  }
}

TEST_F(InputTest, MoveKeysRefusedAtTheEdgesButTheLastMoveCarriesBeyond) {
  struct Case {
    float boatX;
    Key key;
    bool moves;
  };
  // A leftward key is refused at boatX 0 but allowed at 0.5, and a rightward one is refused at 526
  // but allowed at 525.5. At either edge the boat may still move back inward.
  const Case cases[] = {
      {0, Key::Z, false},   {0, Key::A, false},     {0.5f, Key::Z, true}, {526, Key::X, false},
      {526, Key::S, false}, {525.5f, Key::X, true}, {0, Key::X, true},    {526, Key::Z, true},
  };
  Playing();
  Give(kOutboardEngine, 1);
  Give(kOutboardEngine2, 1);
  for (const Case& c : cases) {
    st().boatX = c.boatX;
    st().boatSpeed = 0;
    ReleaseAll();
    Hold({c.key});
    Frames(1);
    EXPECT_EQ(st().boatX != c.boatX, c.moves) << "at " << c.boatX;
  }
  // One fast step from 0.5 ends left of the field and the boat coasts on.
  st().boatX = 0.5f;
  st().boatSpeed = 0;
  ReleaseAll();
  Tap({Key::Z});
  Frames(12);
  // The tap's step takes 0.5 to 0.5 − 4.9 = −4.4. The two-engine coast of 21.6 then carries it to
  // −26.0, because only the keys are refused at the edge, not the coasting.
  EXPECT_NEAR(st().boatX, 0.5 - 4.9 - 21.6, 1e-3);
}

TEST_F(InputTest, ReleasedBoatCoastsToAStop) {
  struct Case {
    int engines;
    double coast;
  };
  // After release each step is 0.5 smaller than the one before. Two engines give 4.4 + 3.9 + … +
  // 0.4 = 21.6, one engine gives 2.4 down to 0.4 = 7.0, and no engine gives 0.4 alone; then the
  // speed is 0.
  const Case cases[] = {{2, 21.6}, {1, 2.4 + 1.9 + 1.4 + 0.9 + 0.4}, {0, 0.4}};
  Playing();
  for (const Case& c : cases) {
    Give(kOutboardEngine, c.engines >= 1 ? 1 : 0);
    Give(kOutboardEngine2, c.engines >= 2 ? 1 : 0);
    // boatSpeed is not reset here; each case ends at 0, and the last check confirms it before the
    // next case starts.
    st().boatX = 300;
    Hold({Key::X});
    Frames(3);
    ReleaseAll();
    const float released = st().boatX;
    Frames(20);
    EXPECT_NEAR(st().boatX - released, c.coast, 1e-4) << "engines " << c.engines;
    EXPECT_EQ(st().boatSpeed, 0);
  }
}

// The clock is at 0 and its final step is still a second off. Every key but Up is ignored, even
// with a Returner and a charge given, so Up and Enter would otherwise have an effect.
TEST_F(InputTest, WithTheClockAtZeroOnlyUpActsWhileTheBoatCoasts) {
  Playing();
  Give(kDepthCharge, 1);
  Give(kReturner, 1);
  Give(kOutboardEngine, 1);
  GameState& s = st();
  s.tripClock = 0;
  s.lastClockTick = harness().tick().now;  // the clock step, and so the trip's end, is a second away
  s.boatSpeed = 2.4f;
  const float x0 = s.boatX;
  Hold({Key::Left, Key::Right, Key::Space, Key::Z, Key::X, Key::Enter, Key::A, Key::S});
  // Six frames cover the steps 2.4, 1.9, 1.4, 0.9 and 0.4 from the speed set by hand, and none of
  // the held move keys adds to them.
  Frames(6);
  EXPECT_EQ(s.harpoonAngle, 0);
  EXPECT_EQ(s.harpoonState, HarpoonState::Idle);
  EXPECT_EQ(s.chargeFuse, 0);
  EXPECT_EQ(s.Count(kDepthCharge), 1);
  EXPECT_NEAR(s.boatX - x0, 2.4 + 1.9 + 1.4 + 0.9 + 0.4, 1e-4);

  // Up still calls a flying harpoon back.
  s.harpoonState = HarpoonState::Descending;
  s.harpoonY = 300;
  ReleaseAll();
  Hold({Key::Up});
  Frames(1);
  EXPECT_EQ(s.harpoonState, HarpoonState::Ascending);
}

TEST_F(InputTest, UpCallsBackOnlyADescendingHarpoonAndOnlyWithTheReturner) {
  struct Case {
    int returner;
    HarpoonState before, after;
  };
  const Case cases[] = {
      {0, HarpoonState::Descending, HarpoonState::Descending},
      {1, HarpoonState::Descending, HarpoonState::Ascending},
      {1, HarpoonState::Idle, HarpoonState::Idle},
  };
  Playing();
  for (const Case& c : cases) {
    Give(kReturner, c.returner);
    st().harpoonState = c.before;
    st().harpoonDrag = 0;
    // No shock, since during a shock the key step reads no keys.
    st().shockTime = 0;
    // Look right after the key step, before the harpoon moves.
    Hold({Key::Up});
    game().HandleInput();
    ReleaseAll();
    EXPECT_EQ(st().harpoonState, c.after) << "returner " << c.returner;
  }
}

TEST_F(InputTest, SpaceAndUpWithTheReturnerLeaveOnlyTheShotsTraces) {
  Playing();
  Give(kReturner, 1);
  st().bubbles.push_back(Bubble{1, 2, 3, 4, 5, 6});
  // The shot fires and the returner calls it back in the same tap, so the harpoon ends Idle, yet
  // the firing sound plays once and the lift of 5 remains.
  Tap({Key::Space, Key::Up});
  EXPECT_EQ(st().harpoonState, HarpoonState::Idle);
  EXPECT_EQ(SoundsOf("harp_fire").size(), 1u);
  EXPECT_EQ(st().boatLift, 5);
  EXPECT_EQ(st().bubbles.size(), 1u);
}

TEST_F(InputTest, EnterDropsOneChargeFromTheMiddleOfTheBoat) {
  Playing();
  Give(kDepthCharge, 2);
  st().boatX = 160.5f;  // 217.5 rounds to the even 218
  st().boatSpeed = 0;
  Tap({Key::Enter});
  GameState& s = st();
  EXPECT_EQ(s.Count(kDepthCharge), 1);
  // The drop point lies 57 pixels right of boatX, so 160.5 gives 217.5 and 159.5 gives 216.5, each
  // rounded to the even neighbour.
  EXPECT_EQ(s.chargeX, 218);
  EXPECT_EQ(s.chargeFuse, 109);  // it already fell once in the drop frame
  EXPECT_EQ(s.chargeDrop, 32);
  EXPECT_EQ(SoundsOf("splash"), std::vector<std::string>{"play splash.wav"});
  // Refused while it is in the water.
  Tap({Key::Enter});
  EXPECT_EQ(s.Count(kDepthCharge), 1);
  EXPECT_EQ(s.chargeFuse, 108);

  // Setting the fuse to 0 ends the charge in the water, which lets the next Enter drop another.
  s.chargeFuse = 0;
  s.boatX = 159.5f;  // 216.5 rounds to the even 216
  Tap({Key::Enter});
  EXPECT_EQ(s.chargeX, 216);
  EXPECT_EQ(s.Count(kDepthCharge), 0);
  // None left.
  s.chargeFuse = 0;
  // With no charge left, Enter does nothing and the fuse stays 0.
  Tap({Key::Enter});
  EXPECT_EQ(s.chargeFuse, 0);
}

TEST_F(InputTest, ShockCountsDownWithTheBoatHeldAndVoltInTheFirstFrame) {
  Playing();
  GameState& s = st();
  s.boatSpeed = 2.4f;
  s.shockTime = 75;
  s.shockFrame = 0;
  const float x0 = s.boatX;
  std::vector<int> frames;
  for (int i = 0; i < 8; ++i) {
    Frames(1);
    frames.push_back(s.shockFrame);
  }
  // shockFrame counts 1 to 6 and then wraps to 0, so the picture repeats every seven frames.
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 0, 1}));
  EXPECT_EQ(SoundsOf("volt"), std::vector<std::string>{"play volt.wav"});
  // 8 + 67 frames spend the full 75, and through all of them the boat neither moved nor lost
  // speed.
  Frames(67);
  EXPECT_EQ(s.shockTime, 0);
  EXPECT_EQ(s.boatX, x0);
  EXPECT_FLOAT_EQ(s.boatSpeed, 2.4f);
  EXPECT_TRUE(SoundsOf("volt").empty());
  Frames(1);
  // The held speed is spent whole, as a 2.4 step, in the first frame after the shock.
  EXPECT_NEAR(s.boatX - x0, 2.4, 1e-4);
}

TEST_F(InputTest, EngineLoopsSwitchWithMotionOnlyWhileSoundIsOn) {
  Playing();
  Give(kOutboardEngine, 1);
  st().engineMoving = 0;
  Hold({Key::X});
  Frames(2);
  EXPECT_EQ(SoundsOf("engine"), (std::vector<std::string>{"stop engine.wav", "play engine_moving.wav"}));
  EXPECT_EQ(st().engineMoving, 1);
  ReleaseAll();
  // Ten frames cover the five shrinking steps of the one-engine coast, so the boat is still again
  // and the idle loop is back.
  Frames(10);
  EXPECT_EQ(SoundsOf("engine"), (std::vector<std::string>{"stop engine_moving.wav", "play engine.wav"}));
  EXPECT_EQ(st().engineMoving, 0);

  // With sound off the loops are left alone and the flag keeps its value.
  SetSfx(false);
  // With sound off, the flag set by hand stays 1 through moving and stays 0 through coasting, so
  // only the sound-on path updates it.
  st().engineMoving = 1;
  Frames(2);
  Hold({Key::X});
  Frames(2);
  EXPECT_EQ(st().engineMoving, 1);
  ReleaseAll();
  st().engineMoving = 0;
  Frames(2);
  EXPECT_EQ(st().engineMoving, 0);
  EXPECT_TRUE(SoundsOf("engine").empty());

  // Without an engine the loops are never touched.
  SetSfx(true);
  Give(kOutboardEngine, 0);
  // S still moves the boat, so any engine call here could only come from motion.
  Hold({Key::S});
  Frames(2);
  EXPECT_TRUE(SoundsOf("engine").empty());
}

// Adds nothing to BoatTest; it groups the bobbing and recoil tests.
class BobTest : public BoatTest {};

TEST_F(BobTest, BoatBobsBetween81And85OverNinetyOneFrames) {
  Playing();
  GameState& s = st();
  s.bobAngle = 0;
  float low = 1000, high = -1000;
  // boatY = 2·cos(bobAngle) + 83, so it ranges from 81 to 85. The angle steps through 4, 8, …, 360
  // and then to 0, which takes 91 frames for one full swing.
  for (int i = 1; i <= 91; ++i) {
    Frames(1);
    low = std::min(low, s.boatY);
    high = std::max(high, s.boatY);
  }
  EXPECT_EQ(s.bobAngle, 0);  // 360 ran on to 0: one period
  EXPECT_NEAR(low, 81, 1e-3);
  EXPECT_NEAR(high, 85, 1e-3);
  Frames(1);
  EXPECT_EQ(s.bobAngle, 4);
  EXPECT_FLOAT_EQ(s.boatY, 2 * CosDeg(4) + 83);
}

TEST_F(BobTest, RecoilLiftsTheBoatFiveToZeroPixels) {
  Playing();
  // With the stabilizer the boat sits at 83 after one frame, so only the recoil changes boatY.
  Give(kStabilizer, 1);
  Frames(1);
  EXPECT_EQ(st().boatY, 83);
  Hold({Key::Space});
  std::vector<int> lifts, ys;
  for (int i = 0; i < 7; ++i) {
    Frames(1);
    // Released after the first frame, so a single shot fires and its lift can be followed down.
    ReleaseAll();
    lifts.push_back(st().boatLift);
    ys.push_back(static_cast<int>(st().boatY));
  }
  EXPECT_EQ(lifts, (std::vector<int>{5, 4, 3, 2, 1, 0, 0}));
  // Each y is 83 minus the lift: a lift of 5 gives 78, and 0 gives 83.
  EXPECT_EQ(ys, (std::vector<int>{78, 79, 80, 81, 82, 83, 83}));
}

}  // namespace

}  // namespace tw
