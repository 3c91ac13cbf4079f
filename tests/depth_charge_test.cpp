// Depth charges, the blast, the bubbles and the tick counter's wrap.
#include <array>
#include <cmath>

#include "tests/boat_fixture.h"

namespace tw {

namespace {

class ChargeTest : public BoatTest {
 protected:
  // A creature in slot `slot` whose cell centre is at (cx, cy).
  Fish& CreatureAt(size_t slot, double cx, double cy, uint8_t sheet = 0) {
    Fish& f = st().fishPool[slot];
    f = Fish{};
    f.name = "Target";
    f.sheet = sheet;
    f.x = static_cast<int16_t>(cx - st().cellWidth[sheet] / 2.0);
    f.y = static_cast<int16_t>(cy - st().cellHeight[sheet] / 2.0);
    return f;
  }
};

TEST_F(ChargeTest, TimelineOfOneCharge) {
  Playing();
  Give(kDepthCharge, 2);
  st().boatSpeed = 0;
  GameState& s = st();
  Tap({Key::Enter});  // frame 0
  EXPECT_EQ(s.chargeDrop, 32);
  SoundsOf("");
  int beepFrame = -1, boomFrame = -1, blastFrame = -1;
  Fish* target = nullptr;
  for (int frame = 1; frame <= 110; ++frame) {
    if (frame == 109) Hold({Key::Enter});  // still refused: the fuse reads 1 in the key step
    if (frame == 110) Hold({Key::Enter});
    Frames(1);
    ReleaseAll();
    if (!SoundsOf("play bomb_beep").empty()) beepFrame = frame;
    if (!SoundsOf("play boom").empty()) {
      boomFrame = frame;
      EXPECT_EQ(s.chargeFuse, 1);
      EXPECT_EQ(s.chargeDrop, 248);
      EXPECT_EQ(s.blastTime, 24);
      // Put a creature right on the blast centre for the next frame.
      target = &CreatureAt(0, s.blastX + 77, s.blastY + 77);
      target->speed = 0;
    }
    if (frame == 109) {
      EXPECT_EQ(s.chargeFuse, 0);
      EXPECT_EQ(s.Count(kDepthCharge), 1);
      if (target && target->landed) blastFrame = frame;
    }
  }
  EXPECT_EQ(beepFrame, 10);
  EXPECT_EQ(boomFrame, 108);
  EXPECT_EQ(blastFrame, 109);
  // Frame 110 dropped the second charge while the explosion still shows.
  EXPECT_EQ(s.Count(kDepthCharge), 0);
  EXPECT_EQ(s.chargeFuse, 109);
  EXPECT_GT(s.blastTime, 0);
}

TEST_F(ChargeTest, ExplosionSitsOnTheChargeAndTheFuselessStepKeepsItReady) {
  Playing();
  GameState& s = st();
  s.chargeFuse = 2;
  s.chargeX = 217;
  s.chargeDrop = 246;
  s.chargeFrame = 1;
  s.chargeAngle = 10;
  game().UpdateDepthCharge();
  EXPECT_EQ(s.chargeFuse, 1);
  EXPECT_EQ(s.chargeFrame, 0);
  EXPECT_EQ(s.chargeAngle, 11);
  EXPECT_EQ(s.blastX, 217 - 60 - 16);
  EXPECT_EQ(s.blastY, 248 + 60 - 16);
  EXPECT_EQ(s.blastTime, 24);
  // With no charge in the water the drop stays 0 and the angle is redrawn.
  s.chargeFuse = 0;
  for (int i = 0; i < 20; ++i) {
    game().UpdateDepthCharge();
    EXPECT_EQ(s.chargeDrop, 0);
    EXPECT_EQ(s.chargeFrame, 0);
    EXPECT_GE(s.chargeAngle, 0);
    EXPECT_LT(s.chargeAngle, 180);
    EXPECT_EQ(s.chargeAngle, std::floor(s.chargeAngle));
  }
  EXPECT_EQ(s.blastTime, 4);
}

TEST_F(ChargeTest, BlastReachesExactly125PixelsHookedOrNot) {
  struct Case {
    double dx, dy;
    uint8_t sheet;
    bool hooked, caught;
  };
  // clang-format off
  const Case cases[] = {
      {125, 0, 0, false, true},  {0, -125, 1, false, true}, {75, 100, 0, false, true},
      {125, 5, 0, false, false},  // 125.1 pixels
      {-5, 125, 1, false, false}, {126, 0, 0, false, false},
      {30, 30, 0, true, true},    // on the harpoon, inside the reach
  };
  // clang-format on
  Playing();
  GameState& s = st();
  s.blastX = 141;
  s.blastY = 292;
  const double cx = 141 + 77, cy = 292 + 77;
  for (size_t i = 0; i < std::size(cases); ++i) {
    Fish& f = CreatureAt(i, cx + cases[i].dx, cy + cases[i].dy, cases[i].sheet);
    f.hooked = cases[i].hooked;
  }
  // Free slots are tested too; this one holds nobody but lies at the centre.
  Fish& free = s.fishPool[11];
  free = Fish{};
  free.x = static_cast<int16_t>(cx - 32);
  free.y = static_cast<int16_t>(cy - 32);
  s.blastTime = 24;
  s.chargeFuse = 0;
  game().UpdateDepthCharge();
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(s.fishPool[i].landed, cases[i].caught) << cases[i].dx << ", " << cases[i].dy;
  EXPECT_TRUE(free.landed);
  EXPECT_EQ(s.blastTime, 23);
  // The blast acts only once.
  for (Fish& f : s.fishPool) f.landed = false;
  game().UpdateDepthCharge();
  for (const Fish& f : s.fishPool) EXPECT_FALSE(f.landed);
}

TEST_F(ChargeTest, SilentChargeAndBeepOnlyIfTheFuseHasNotPassed100) {
  Playing();
  Give(kDepthCharge, 1);
  SetSfx(false);
  Tap({Key::Enter});
  Frames(8);
  SetSfx(true);
  Frames(5);
  EXPECT_EQ(SoundsOf("play bomb_beep"), std::vector<std::string>{"play bomb_beep.wav"});
  EXPECT_TRUE(SoundsOf("splash").empty());

  st().chargeFuse = 0;
  Give(kDepthCharge, 1);
  SetSfx(false);
  Tap({Key::Enter});
  Frames(12);
  SetSfx(true);
  Frames(98);
  EXPECT_TRUE(SoundsOf("play bomb_beep").empty());
  EXPECT_EQ(SoundsOf("boom"), std::vector<std::string>{"play boom.wav"});
}

class BubbleTest : public ChargeTest {
 protected:
  // A harpoon deep in the water at the given state and speed left.
  void Flying(HarpoonState state, float drag, float tipBelowBoat) {
    GameState& s = st();
    s.harpoonState = state;
    s.harpoonAngle = 0;
    s.harpoonDrag = drag;
    s.harpoonX = 300;
    s.harpoonY = s.boatY + tipBelowBoat - 39;
    s.tipX = 300;
    s.tipY = s.boatY + tipBelowBoat;
    s.blastTime = 0;
  }
};

TEST_F(BubbleTest, TrailNeedsSpeedDepthAndTime) {
  struct Case {
    HarpoonState state;
    float drag, tipBelow;
    uint32_t since;  // ms since the newest bubble
    bool made;
  };
  const Case cases[] = {
      {HarpoonState::Descending, 7, 121, 5000, true},
      {HarpoonState::Descending, 7.01f, 121, 5000, false},  // slower than 5
      {HarpoonState::Descending, 0, 120, 5000, false},      // not deep enough
      {HarpoonState::Descending, 0, 200, 91, false},        // 92 ms at least at speed 12
      {HarpoonState::Descending, 0, 200, 292, true},        // 291 ms at most
      {HarpoonState::Ascending, 0.25f, 200, 649, false},    // 650 ms at least
      {HarpoonState::Ascending, 0.25f, 200, 850, true},
  };
  Playing();
  for (const Case& c : cases) {
    Flying(c.state, c.drag, c.tipBelow);
    game().EmptyBubbles();
    Bubble old;
    old.born = harness().tick().now - c.since;
    st().bubbles.push_back(old);
    game().UpdateBubbles();
    EXPECT_EQ(st().bubbles.size(), c.made ? 3u : 2u) << c.drag << " " << c.tipBelow << " " << c.since;
  }
}

TEST_F(BubbleTest, TrailBubblesStartAtTheShaftOrBackTowardTheBoat) {
  Playing();
  GameState& s = st();
  for (int i = 0; i < 50; ++i) {
    // Descending: around the centre; ascending: 69 pixels back up the line.
    for (HarpoonState state : {HarpoonState::Descending, HarpoonState::Ascending}) {
      Flying(state, 0.25f, 300);
      game().EmptyBubbles();  // the placeholder's birth at 0 lets the first come at once
      game().UpdateBubbles();
      ASSERT_EQ(s.bubbles.size(), 2u);
      const Bubble& b = s.bubbles[1];
      const float dy = state == HarpoonState::Ascending ? -69 : 0;
      EXPECT_GE(b.x, 300 - 13);
      EXPECT_LE(b.x, 300 + 10);
      EXPECT_EQ(b.x, std::floor(b.x));
      EXPECT_FLOAT_EQ(b.y, s.harpoonY + dy);
      EXPECT_GE(b.maxSize, 6);
      EXPECT_LE(b.maxSize, 12);
      EXPECT_EQ(b.size, 0);
      EXPECT_EQ(b.age, 0);
      EXPECT_EQ(b.born, harness().tick().now);
    }
  }
}

TEST_F(BubbleTest, ExplosionMakesFourBigBubblesOverTheBlastCentre) {
  Playing();
  GameState& s = st();
  s.harpoonState = HarpoonState::Idle;
  s.chargeFuse = 2;
  s.chargeX = 217;
  s.chargeDrop = 246;
  size_t made = 0;
  for (int frame = 0; frame < 10; ++frame) {
    const size_t before = s.bubbles.size();
    game().UpdateDepthCharge();
    game().UpdateBubbles();
    made += s.bubbles.size() - before;
  }
  EXPECT_EQ(made, 4u);
  ASSERT_EQ(s.bubbles.size(), 5u);
  const int cx = s.blastX + 77, cy = s.blastY + 77;
  for (size_t i = 1; i < 5; ++i) {
    const Bubble& b = s.bubbles[i];
    EXPECT_GE(b.x, cx - 20);
    EXPECT_LT(b.x, cx + 20);
    EXPECT_GE(b.maxSize, 10);
    EXPECT_LE(b.maxSize, 16);
  }
  // The first was made in the explosion frame and advanced in the nine after it.
  EXPECT_EQ(s.bubbles[1].age, 9);
  EXPECT_FLOAT_EQ(s.bubbles[1].y, std::floor(s.bubbles[1].y + 9 * 0.25f) - 9 * 0.25f);
  EXPECT_GE(s.bubbles[1].y + 9 * 0.25f, cy - 30);
  EXPECT_LT(s.bubbles[1].y + 9 * 0.25f, cy + 10);
}

TEST_F(BubbleTest, EveryBubbleButTheNewestGrowsRisesAndAges) {
  Playing();
  GameState& s = st();
  s.harpoonState = HarpoonState::Idle;
  s.blastTime = 0;
  s.bubbles.assign(1, Bubble{});
  s.bubbles.push_back(Bubble{10, 200, 7, 8, 3, 0});
  s.bubbles.push_back(Bubble{20, 200, 8, 8, 39, 0});
  s.bubbles.push_back(Bubble{30, 200, 0, 6, 0, 0});  // the newest
  game().UpdateBubbles();
  const std::vector<std::array<float, 3>> expected = {{0, -0.25f, 1}, {8, 199.75f, 4}, {8, 199.75f, 40}, {0, 200, 0}};
  ASSERT_EQ(s.bubbles.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(s.bubbles[i].size, expected[i][0]) << "bubble " << i;
    EXPECT_EQ(s.bubbles[i].y, expected[i][1]) << "bubble " << i;
    EXPECT_EQ(s.bubbles[i].age, expected[i][2]) << "bubble " << i;
  }
}

TEST_F(BubbleTest, FiringDuringAnExplosionKeepsTheBubbles) {
  Playing();
  GameState& s = st();
  s.bubbles.push_back(Bubble{});
  s.bubbles.back().born = harness().tick().now;
  s.blastTime = 10;
  Tap({Key::Space});
  EXPECT_GE(s.bubbles.size(), 2u);
  s.harpoonState = HarpoonState::Idle;
  s.blastTime = 0;
  s.bubbles.push_back(Bubble{});
  s.bubbles.back().born = harness().tick().now;
  Tap({Key::Space});
  EXPECT_EQ(s.bubbles.size(), 1u);
}

TEST_F(BubbleTest, TickWrapBreaksNeitherFramesNorBubbleTiming) {
  // Start so that the counter wraps during the flight.
  harness().tick().now = 0xFFFFFFFFu - 58 * 25 - 400;
  Playing();
  GameState& s = st();
  const uint64_t before = game().FramesRun();
  Tap({Key::Space});
  Frames(40);
  EXPECT_LT(harness().tick().now, 1000u);  // wrapped
  EXPECT_EQ(game().FramesRun() - before, 41u);
  EXPECT_EQ(s.harpoonState, HarpoonState::Descending);
  // Bubbles kept coming across the wrap, spaced by the trail's interval.
  size_t afterWrap = 0;
  for (size_t i = 2; i < s.bubbles.size(); ++i) {
    const uint32_t gap = Elapsed(s.bubbles[i].born, s.bubbles[i - 1].born);
    EXPECT_GE(gap, 92u);
    EXPECT_LE(gap, 300u);
    if (s.bubbles[i].born < 1000) ++afterWrap;
  }
  EXPECT_GE(s.bubbles.size(), 3u);
  EXPECT_GE(afterWrap, 1u);

  // An idle harpoon clears a trail that is over a second old, counted across the wrap.
  s.harpoonState = HarpoonState::Idle;
  s.bubbles.assign(1, Bubble{});
  s.bubbles.push_back(Bubble{});
  s.bubbles.back().born = harness().tick().now - 950;  // before the wrap
  Frames(1);
  EXPECT_EQ(s.bubbles.size(), 2u);
  Frames(2);
  EXPECT_EQ(s.bubbles.size(), 1u);
}

}  // namespace

}  // namespace tw
