// The giant clam's cycle: shut, two twitches, wide open, closing; one step
// whenever more than 50 ms have passed.
#include "tests/sea_fixture.h"

namespace tw {
namespace {

class ClamTest : public SeaTest {
 protected:
  void SetUp() override {
    // As a trip starts: shut and resting.
    st().clamState = 5;
    st().clamFrame = 0;
    st().clamCount = 0;
    st().clamWait = 150;
    st().clamTick = tick().now;
  }
  // One step 51 ms after the last; returns the opening afterwards.
  int Step() {
    tick().now += 51;
    game().AnimateClam();
    return st().clamFrame;
  }
};

TEST_F(ClamTest, OneCycleOpensInTheDescribedSequence) {
  std::vector<int> seen(150);
  for (int& frame : seen) frame = Step();
  EXPECT_EQ(seen, std::vector<int>(150, 0));
  EXPECT_EQ(st().clamState, 0);  // the last shut step starts the first twitch

  std::vector<int> expected = {1, 2, 3, 3, 2, 1, 0,                 // first twitch
                               0, 1, 2, 3, 4, 5, 5, 4, 3, 2, 1, 0,  // second twitch
                               0, 1, 2, 3, 4, 5, 6, 7};             // opening
  expected.insert(expected.end(), 47, 8);                           // wide open
  for (int f : {7, 6, 5, 4, 3, 2, 1, 0}) expected.push_back(f);     // closing; 0 is the first shut step
  seen.clear();
  for (size_t i = 0; i < expected.size(); ++i) seen.push_back(Step());
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(st().clamState, 5);
  EXPECT_EQ(st().clamCount, 1);

  const int hookable = static_cast<int>(std::count_if(seen.begin(), seen.end(), [](int f) { return f > 5; }));
  EXPECT_EQ(hookable, 2 + 47 + 2);
}

TEST_F(ClamTest, TheNextRestIsDrawnWhenTheCycleStarts) {
  st().clamWait = 3;
  Script({Pick(249, 250)});
  Step();
  Step();
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(st().clamState, 0);
  EXPECT_EQ(st().clamWait, 399);
  EXPECT_EQ(random_.drawn, 1);
}

TEST_F(ClamTest, AStepNeedsMoreThanFiftyMillisecondsAndNeverCatchesUp) {
  st().clamState = 4;  // opening wide
  tick().now += 50;
  game().AnimateClam();
  EXPECT_EQ(st().clamFrame, 0);
  tick().now += 1;
  game().AnimateClam();
  EXPECT_EQ(st().clamFrame, 1);
  EXPECT_EQ(st().clamTick, tick().now);
  tick().now += 500;  // a slow frame
  game().AnimateClam();
  EXPECT_EQ(st().clamFrame, 2);
  game().AnimateClam();  // same moment: nothing
  EXPECT_EQ(st().clamFrame, 2);
}

TEST_F(ClamTest, StepsKeepComingAcrossTheTickCounterWrap) {
  st().clamState = 4;
  tick().now = 0xFFFFFFF0u;
  st().clamTick = tick().now;
  EXPECT_EQ(Step(), 1);  // the tick is now 35, past the wrap
  EXPECT_LT(tick().now, 100u);
  EXPECT_EQ(Step(), 2);
}

class ClamTripTest : public GameTest {};

TEST_F(ClamTripTest, ATripOpensWithItsWholeRestOfShutSteps) {
  NewGame();
  const int wait = st().clamWait;
  int steps = 0;
  uint32_t last = st().clamTick;
  while (st().clamFrame == 0 && steps < 1000) {
    Frames(1);
    if (st().clamTick != last) ++steps;
    last = st().clamTick;
  }
  // Frames 25 ms apart: a step every third frame, the first one at once.
  EXPECT_EQ(steps, wait + 1);
  EXPECT_GE(steps, 151);
  EXPECT_EQ(st().clamFrame, 1);
}

}  // namespace
}  // namespace tw
