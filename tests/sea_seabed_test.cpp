// Treasures and junk: the kinds, their placement, the trip-10 doll, the
// glints, and carrying a hooked item up.
#include "tests/sea_fixture.h"

namespace tw {
namespace {

using SeabedTest = SeaTest;

// The pearl in slot 0 takes four glint draws first (tick, delay, dx, dy), so these zeros are
// queued ahead of each case's script.
const double kQuietGlint[] = {0.0, 0.0, 0.0, 0.0};

TEST_F(SeabedTest, KindsDependOnTheMapAndThePearlCase) {
  struct Case {
    int map, pearlCase;
    const char* pearl;
    int chest, ring;
  };
  // The map lifts the rarity of kinds 2 and 3 from 20 to 30, the pearl case doubles the pearl's
  // value from 750 to 1500, and kind 4 keeps 25.
  for (const Case& c : {Case{0, 0, "750", 20, 20}, Case{1, 0, "750", 30, 30}, Case{0, 1, "1500", 20, 20}}) {
    Item(kPirateMap, c.map);
    Item(kPearlCase, c.pearlCase);
    BuildSea(3);
    EXPECT_EQ(st().seabedKinds[0].value, c.pearl);
    EXPECT_EQ(st().seabedKinds[2].rarity, c.chest);
    EXPECT_EQ(st().seabedKinds[3].rarity, c.ring);
    EXPECT_EQ(st().seabedKinds[4].rarity, 25);  // the silver ring does not change
  }
}

TEST_F(SeabedTest, TheRandomFillAcceptsADrawnKindUpToItsRarity) {
  struct Case {
    int r, kind;
    const char* placed;  // "" = the slot stays free
  };
  // Slot 1 draws a 100 roll, then a kind out of 9 as kind - 1, so kind 0, the pearl, is never
  // drawn. A roll + 1 up to the rarity accepts: Rock accepts 40 and rejects 41. An x draw of 0.0
  // lies at -32.
  const Case cases[] = {
      {40, 1, "Rock"},     {41, 1, ""},  // 41 chances in 100
      {5, 5, "Old radio"}, {6, 5, ""},   // 6 in 100
      {20, 2, "Chest"},    {21, 2, ""},  // 21 in 100
      {0, 9, ""},                        // the doll never comes by chance
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.r) + " for kind " + std::to_string(c.kind));
    BuildSea(3, 0, 2);
    random_.queue.assign(std::begin(kQuietGlint), std::end(kQuietGlint));  // the pearl's glint
    Script({Pick(c.r, 100), Pick(c.kind - 1, 9), 0.0});
    game().PlaceSeabedItems();
    const SeabedItem& item = st().seabedItems[1];
    EXPECT_EQ(item.name, c.placed);
    if (item.name.empty()) continue;
    EXPECT_EQ(item.x, -32);
    EXPECT_EQ(item.y, 448);
  }
}

TEST_F(SeabedTest, ThePearlLiesInTheClamAndEveryOtherItemOnTheSand) {
  for (int map : {0, 1}) {
    SCOPED_TRACE(map ? "with the map" : "without the map");
    Item(kPirateMap, map);
    BuildSea(6);
    st().clamX = 123;
    game().PlaceSeabedItems();
    const auto& items = st().seabedItems;
    // The map raises the seabed slots from 20 to 50 and fills slots 1 to 3 with treasures.
    ASSERT_EQ(items.size(), map ? 50u : 20u);
    EXPECT_EQ(items[0].name, "Pearl");
    EXPECT_EQ(items[0].x, 125);
    EXPECT_EQ(items[0].y, 453);
    int placed = 0;
    for (size_t j = 1; j < items.size(); ++j) {
      if (items[j].name.empty()) continue;
      ++placed;
      EXPECT_NE(items[j].name, "Pearl");
      EXPECT_NE(items[j].name, "Vader doll");
      EXPECT_EQ(items[j].y, 448);
      EXPECT_GE(items[j].x, -32);
      EXPECT_LE(items[j].x, 607);
      // An item glints exactly when its glintDelay is nonzero.
      EXPECT_EQ(items[j].glints, items[j].glintDelay != 0);
    }
    EXPECT_GT(placed, 0);
    if (!map) continue;
    for (size_t j = 1; j <= 3; ++j) {
      const std::string& n = items[j].name;
      EXPECT_TRUE(n == "Chest" || n == "Golden ring" || n == "Silver ring" || n == "Old radio") << n;
    }
  }
}

TEST_F(SeabedTest, TheFourthMapTreasureStaysOnlyIfItsRollFails) {
  for (bool rollPasses : {false, true}) {
    SCOPED_TRACE(rollPasses ? "roll passes" : "roll fails");
    Item(kPirateMap, 1);
    BuildSea(6, 0, 5);
    random_.queue.assign(std::begin(kQuietGlint), std::end(kQuietGlint));
    // Each map treasure takes six draws: kind 0 of 4 (Chest), x 0.5 → -32 + 320 = 288, and four
    // glint zeros. Slot 4's ordinary roll then either replaces its chest or leaves it.
    for (int j = 1; j <= 4; ++j) Script({Pick(0, 4), 0.5, 0.0, 0.0, 0.0, 0.0});  // chests at 288
    Script({Pick(rollPasses ? 0 : 99, 100), Pick(0, 9)});                        // a rock, or nothing
    if (rollPasses) Script({0.0});                                               // at -32
    game().PlaceSeabedItems();
    for (size_t j = 1; j <= 3; ++j) EXPECT_EQ(st().seabedItems[j].name, "Chest");
    EXPECT_EQ(st().seabedItems[4].name, rollPasses ? "Rock" : "Chest");
    EXPECT_EQ(st().seabedItems[4].x, rollPasses ? -32 : 288);
    // An empty queue shows that every scripted draw was taken, no more and no fewer.
    EXPECT_TRUE(random_.queue.empty());
  }
}

TEST_F(SeabedTest, TheDollLiesOnTripTenOnlyWhenAllFourConditionsHold) {
  struct Case {
    int trip, charm, timer, stuff;
    bool doll;
  };
  const Case cases[] = {
      {10, 1, 0, 0, true},  {9, 1, 0, 0, false},  {11, 1, 0, 0, false},
      {10, 0, 0, 0, false}, {10, 1, 1, 0, false}, {10, 1, 0, 1, false},  // one rock landed earlier
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("trip " + std::to_string(c.trip) + " charm " + std::to_string(c.charm) + " timer " +
                 std::to_string(c.timer) + " stuff " + std::to_string(c.stuff));
    Item(kLuckyCharm, c.charm);
    Item(kMagicTimer, c.timer);
    st().totalStuff = static_cast<int16_t>(c.stuff);
    // The doll appears in slot 1 only when the trip is 10, the charm count is 1, the timer count
    // is 0 and totalStuff is 0.
    BuildSea(c.trip);
    game().PlaceSeabedItems();
    const SeabedItem& slot = st().seabedItems[1];
    EXPECT_EQ(slot.name == "Vader doll", c.doll);
    if (!c.doll) continue;
    EXPECT_EQ(slot.value, "1");
    EXPECT_EQ(slot.y, 448);
    EXPECT_GE(slot.x, -32);
    EXPECT_LE(slot.x, 607);
  }
}

TEST_F(SeabedTest, GlintStartValuesRoundHalvesToEvenAndKeepToTheItemSize) {
  struct Case {
    int tickDraw;  // Int(Rnd x 150)
    int dxDraw, dyDraw;
    int tick, dx, dy;
  };
  // The pearl is small: offsets from -2 to 2.
  const Case cases[] = {{0, 0, 4, 100, -2, 2}, {1, 2, 2, 100, 0, 0}, {3, 1, 3, 102, -1, 1}, {149, 4, 0, 174, 2, -2}};
  for (const Case& c : cases) {
    BuildSea(2, 0, 1);
    Script({Pick(c.tickDraw, 150), Pick(7, 150), Pick(c.dxDraw, 5), Pick(c.dyDraw, 5)});
    game().PlaceSeabedItems();
    const SeabedItem& pearl = st().seabedItems[0];
    EXPECT_EQ(pearl.glintTick, c.tick);
    EXPECT_EQ(pearl.glintDelay, 207);
    EXPECT_EQ(pearl.glintDx, c.dx);
    EXPECT_EQ(pearl.glintDy, c.dy);
  }
  // A chest is large: -10 to 10.
  BuildSea(2, 0, 2);
  random_.queue.assign(std::begin(kQuietGlint), std::end(kQuietGlint));
  // The draws run: accept roll, kind 2 (Chest), x, tick, delay, then dx and dy out of 21, so 0 →
  // -10 and 20 → 10.
  Script({Pick(0, 100), Pick(1, 9), 0.0, 0.0, 0.0, Pick(0, 21), Pick(20, 21)});
  game().PlaceSeabedItems();
  EXPECT_EQ(st().seabedItems[1].name, "Chest");
  EXPECT_EQ(st().seabedItems[1].glintDx, -10);
  EXPECT_EQ(st().seabedItems[1].glintDy, 10);
}

TEST_F(SeabedTest, AGlintTurnsThroughTwentyThreeStepsThenWaitsAtANewPlace) {
  BuildSea(2, 0, 3);
  SeabedItem& chest = PlaceItem(0, 2, 100);
  chest.glintDelay = 3;
  SeabedItem& rock = PlaceItem(1, 1, 200);
  SeabedItem& hooked = PlaceItem(2, 3, 300);
  hooked.glintDelay = 1;
  hooked.hooked = true;
  // The tip is at 332 so the hooked item stays centred where it was placed, at 332 - 32 = 300.
  st().tipX = 332;
  st().tipY = 332;
  std::vector<int> angles;
  for (int i = 0; i < 26; ++i) {
    // When the turn ends it draws a new wait and place: delay 200 + 149 = 349 and offsets -10 and
    // 10.
    if (i == 25) Script({Pick(149, 150), Pick(0, 21), Pick(20, 21)});
    game().UpdateSeaLife();
    angles.push_back(chest.glintAngle);
  }
  std::vector<int> expected = {0, 0};
  for (int a = 15; a <= 345; a += 15) expected.push_back(a);
  expected.push_back(0);  // reached 360: back to rest
  EXPECT_EQ(angles, expected);
  EXPECT_EQ(chest.glintTick, 0);
  EXPECT_EQ(chest.glintDelay, 349);
  EXPECT_EQ(chest.glintDx, -10);
  EXPECT_EQ(chest.glintDy, 10);
  EXPECT_EQ(rock.glintAngle, 0);
  EXPECT_EQ(hooked.glintAngle, 0);  // no glint on the harpoon
  EXPECT_EQ(hooked.glintTick, 0);
}

TEST_F(SeabedTest, AHookedItemFollowsTheTipAndLandsAtTheBoatLine) {
  BuildSea(2, 0, 3);
  st().boatY = 83;
  SeabedItem& ring = PlaceItem(1, 3, 100);
  ring.hooked = true;
  SeabedItem& loose = PlaceItem(2, 1, 300, 100);  // above the line but not hooked
  st().tipX = 300.5f;
  st().tipY = 180.5f;
  game().UpdateSeaLife();
  // Centred on the tip like a creature, rounded half to even: 180.5 - 32 = 148.5 → 148.
  EXPECT_EQ(ring.x, 268);  // 268.5 to even
  EXPECT_EQ(ring.y, 148);
  EXPECT_FALSE(ring.landed);
  EXPECT_FALSE(loose.landed);
  st().tipY = 148;  // the item's top at 116, above 116.33
  game().UpdateSeaLife();
  EXPECT_TRUE(ring.landed);
  EXPECT_FALSE(ring.hooked);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"play outwater.wav"});
  game().UpdateSeaLife();
  // Once landed it rises 4 a frame from 116 and weighs nothing.
  EXPECT_EQ(ring.y, 112);
  EXPECT_EQ(ring.weight, 0.0f);
  EXPECT_TRUE(Sounds().empty());
}

}  // namespace
}  // namespace tw
