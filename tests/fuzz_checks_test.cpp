// The fuzz driver's invariants must catch what they claim to: each case
// breaks (or legitimately changes) one thing in a running trip and expects
// the check to name it (or to stay quiet).
#include <cmath>
#include <functional>
#include <set>

#include "game/trace.h"
#include "sim/fuzz.h"
#include "tests/fixture.h"

namespace tw {
namespace {

// One row of the table. setUp runs on a fresh copy of the state before the snapshot, change runs
// after it, and kind tells CheckStep which sort of step it is judging. expected is looked for as a
// substring of the complaint, and an empty expected demands no complaint at all.
struct StepCase {
  const char* name;
  std::function<void(Game&)> setUp;   // before the snapshot
  std::function<void(Game&)> change;  // the step
  FuzzStep kind;
  const char* expected;  // part of the complaint, or "" when all holds
};

class FuzzChecksTest : public GameTest {};

// Each row runs the same cycle of reset, setUp, snapshot, change and check. A Shortcut still has
// its item counts and clock bounds checked, but it may move money (the last row), while a Pump may
// not.
TEST_F(FuzzChecksTest, EachInvariantCatchesItsFault) {
  auto none = [](Game&) {};
  const StepCase cases[] = {
      {"frames that change nothing", none, none, FuzzStep::Pump, ""},
      {"money from nowhere", none, [](Game& g) { g.s.money += 5; }, FuzzStep::Pump, "money changed by 5"},
      {"a purchase at its price",
       [](Game& g) {
         // Rows that buy kRadar, which the complaints below name as item 3, first give enough
         // money and set Form3's tag to "3". Paying exactly the price is then silent.
         g.s.money = 5000;
         g.ui[WindowId::Form3].tag = "3";
       },
       [](Game& g) {
         g.s.money -= g.s.inventory[kRadar].price;
         g.s.inventory[kRadar].count = 1;
       },
       FuzzStep::Purchase, ""},
      {"a purchase at the wrong price",
       [](Game& g) {
         g.s.money = 5000;
         g.ui[WindowId::Form3].tag = "3";
       },
       [](Game& g) {
         // Paying one less than the price is reported, because money moved by price - 1 instead of
         // by price.
         g.s.money -= g.s.inventory[kRadar].price - 1;
         g.s.inventory[kRadar].count = 1;
       },
       FuzzStep::Purchase, "money changed"},
      {"an item bought twice", none, [](Game& g) { g.s.inventory[kRadar].count = 2; }, FuzzStep::Shortcut,
       "item 3 count 2 is over its limit"},
      {"a fourth depth charge", none, [](Game& g) { g.s.inventory[kDepthCharge].count = 4; }, FuzzStep::Shortcut,
       "item 8 count 4 is over its limit"},
      {"a depth charge dropped", [](Game& g) { g.s.inventory[kDepthCharge].count = 2; },
       [](Game& g) { g.s.inventory[kDepthCharge].count = 1; }, FuzzStep::Pump, ""},
      {"an item appearing in a frame", none, [](Game& g) { g.s.inventory[kFridge].count = 1; }, FuzzStep::Pump,
       "item 14 count went from 0 to 1"},
      {"earnings without a catch", none, [](Game& g) { g.s.tripEarnings += 7; }, FuzzStep::Pump,
       "trip earnings changed by 7"},
      {"earnings from a landed catch", none,
       [](Game& g) {
         // Earnings may rise within a frame only by what landedCash shows: 40 landed with +40
         // earnings is silent, but +7 with nothing landed is reported.
         g.s.landedCash = 40;
         g.s.tripEarnings += 40;
       },
       FuzzStep::Pump, ""},
      {"a fish lost from the pool", none, [](Game& g) { g.s.fishPool.pop_back(); }, FuzzStep::Pump,
       "a pool changed size within a trip"},
      {"a trip starting a fish short", none,
       [](Game& g) {
         // The new tripNumber makes this a trip start, so the shortened pool is reported as a trip
         // starting with 11 fish rather than as a pool changing size within a trip.
         ++g.s.tripNumber;
         g.s.fishPool.pop_back();
       },
       FuzzStep::Event, "started with 11 fish"},
      {"the clock past a trip's length", none, [](Game& g) { g.s.tripClock = 81; }, FuzzStep::Shortcut,
       "trip clock 81"},
      {"the clock below 0", none, [](Game& g) { g.s.tripClock = -1; }, FuzzStep::Shortcut, "trip clock -1"},
      {"a won trip uses up a one-trip item",
       [](Game& g) {
         // Setting tripEarnings to tripTarget makes the trip won, so paying it out and clearing
         // the one-trip kFridge is silent. The next two rows report the same drop without a win,
         // and a kRadar drop even with a win.
         g.s.inventory[kFridge].count = 1;
         g.s.tripEarnings = g.s.tripTarget;
       },
       [](Game& g) {
         g.s.money += g.s.tripEarnings;
         g.s.inventory[kFridge].count = 0;
       },
       FuzzStep::Pump, ""},
      {"a one-trip item gone without a win", [](Game& g) { g.s.inventory[kFridge].count = 1; },
       [](Game& g) { g.s.inventory[kFridge].count = 0; }, FuzzStep::Pump, "item 14 count went from 1 to 0"},
      {"a won trip taking a lasting item",
       [](Game& g) {
         g.s.inventory[kRadar].count = 1;
         g.s.tripEarnings = g.s.tripTarget;
       },
       [](Game& g) {
         g.s.money += g.s.tripEarnings;
         g.s.inventory[kRadar].count = 0;
       },
       FuzzStep::Pump, "item 3 count went from 1 to 0"},
      {"the boat off the field", none, [](Game& g) { g.s.boatX = -100; }, FuzzStep::Pump, "boatX -100"},
      {"a shortcut may set money", none, [](Game& g) { g.s.money += 1000; }, FuzzStep::Shortcut, ""},
  };
  NewGame();
  PastBanner();
  // The running trip's state is copied once, so each row starts from it whatever earlier rows
  // changed.
  const GameState fresh = st();
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    st() = fresh;
    c.setUp(game());
    const FuzzSnapshot before = TakeSnapshot(game());
    c.change(game());
    const std::string why = CheckStep(game(), before, c.kind);
    if (*c.expected == '\0')
      EXPECT_EQ(why, "");
    else
      EXPECT_NE(why.find(c.expected), std::string::npos) << why;
  }
}

TEST(FuzzClockTest, TheShortRunCrossesTheTickWrapAndMeetsUnevenFrames) {
  // The seeds and frames of the short run in ./test: some seed must cross
  // the wrap within its frames, some must have frames of uneven length, and
  // each seed's clock must be the same every time it is played.
  FuzzOptions options;
  bool crossed = false, uneven = false;
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    FrameClock clock(seed, options), again(seed, options);
    // end starts at the seed's start tick and adds every frame length. Past UINT32_MAX means a
    // 32-bit tick counter would have wrapped during those frames.
    uint64_t end = FuzzHarnessOptions(seed, options).startTick;
    // The start tick must come out the same on a second call for the same seed.
    EXPECT_EQ(end, FuzzHarnessOptions(seed, options).startTick);
    std::set<uint32_t> lengths;
    for (int frame = 0; frame < 300; ++frame) {
      const uint32_t ms = clock.Next();
      EXPECT_EQ(ms, again.Next());
      // A zero-length frame would leave the clock where it was.
      EXPECT_GT(ms, 0u);
      end += ms;
      lengths.insert(ms);
    }
    crossed |= end > UINT32_MAX;
    uneven |= lengths.size() > 1;
  }
  EXPECT_TRUE(crossed);
  EXPECT_TRUE(uneven);
}

// Only unquoted nan or inf tokens fail, and where names the key and the token. The "-inf" row
// reports "x = inf", and a quoted "NaN" value counts as non-finite.
TEST(FuzzTraceNumbers, OnlyFiniteNumbersPass) {
  struct Case {
    const char* line;
    bool finite;
    const char* where;
  };
  const Case cases[] = {
      {R"({"a":1.5,"b":[1,2e-05,-3],"c":true,"d":null})", true, ""},
      {R"({"name":"nan and inf in a text","x":0})", true, ""},
      {R"({"boatX":nan,"y":1})", false, "boatX = nan"},
      {R"({"rope":[{"x":1},{"x":-inf}]})", false, "x = inf"},
      {R"({"caption":"NaN","NaN":0})", false, "caption = NaN"},  // the writer's word is never a text of the game
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string where;
    EXPECT_EQ(AllNumbersFinite(c.line, where), c.finite);
    EXPECT_EQ(where, c.where);
  }
}

// As the trace itself writes them: a float gone wrong anywhere in the state,
// a field of its own or one inside a pool, is caught and named.
TEST_F(FuzzChecksTest, TheTraceWritersNonFiniteNumbersAreCaught) {
  NewGame();
  std::string where;
  // A fresh game's trace must pass first, so a failure below comes only from the spoiled field.
  ASSERT_TRUE(AllNumbersFinite(TraceLine(game(), 1, 0, {}, {}), where)) << where;
  struct Case {
    const char* name;
    std::function<void(GameState&)> spoil;
    const char* where;
  };
  const Case cases[] = {
      {"NaN", [](GameState& s) { s.chargeAngle = std::nanf(""); }, "chargeAngle = NaN"},
      {"infinity in a pool", [](GameState& s) { s.bubbles.at(0).x = INFINITY; }, "x = Infinity"},
      {"minus infinity", [](GameState& s) { s.boatSpeed = -INFINITY; }, "boatSpeed = -Infinity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The state is saved and put back after each row, so one spoiled float never carries into the
    // next.
    const GameState kept = game().s;
    c.spoil(game().s);
    EXPECT_FALSE(AllNumbersFinite(TraceLine(game(), 1, 0, {}, {}), where));
    EXPECT_EQ(where, c.where);
    game().s = kept;
  }
}

}  // namespace
}  // namespace tw
