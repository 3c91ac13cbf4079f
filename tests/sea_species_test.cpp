// The species table and the pools built at every trip start.
#include "tests/sea_fixture.h"

namespace tw {
namespace {

using SpeciesTest = SeaTest;

TEST_F(SpeciesTest, RaritiesFollowTheTripAndTheLuckyCharm) {
  struct Case {
    int trip, charms;
    int white, rare, exotic, golden;
  };
  const Case cases[] = {
      {1, 0, 40, 10, 10, 8},   // the first trip
      {2, 0, 39, 10, 10, 8},   // 40 - 2 \ 2
      {3, 0, 39, 10, 10, 8},   // the division drops the half
      {20, 0, 30, 10, 10, 8},  // the last trip
      {1, 1, 40, 25, 25, 18},  // one charm
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("trip " + std::to_string(c.trip) + ", charms " + std::to_string(c.charms));
    Item(kLuckyCharm, c.charms);
    BuildSea(c.trip);
    EXPECT_EQ(st().species[0].rarity, c.white);
    EXPECT_EQ(st().species[4].rarity, c.rare);
    EXPECT_EQ(st().species[9].rarity, c.exotic);
    EXPECT_EQ(st().species[16].rarity, c.golden);
    EXPECT_EQ(st().species[15].rarity, 8);  // the Big shark does not care
  }
}

TEST_F(SpeciesTest, EveryHookedPictureSitsJustPastTheSwimFrames) {
  BuildSea(1);
  ASSERT_EQ(st().species.size(), 20u);
  for (const Fish& f : st().species) {
    SCOPED_TRACE(f.name);
    const bool jelly = f.name == "Red jelly" || f.name == "Green jelly";
    EXPECT_EQ(f.hookedCol, f.cellCol + f.frameCount + (jelly ? 1 : 0));
    EXPECT_EQ(f.hookedRow, f.cellRow);
    // The swim frames and the hooked picture fit on the sheet.
    EXPECT_LE(f.hookedCol, f.sheet == 0 ? 9 : 2);
  }
}

TEST_F(SpeciesTest, PoolsAreSizedByTheItemsAndStartFree) {
  struct Case {
    int food, map;
    size_t fish, items;
  };
  for (const Case& c : {Case{0, 0, 12, 20}, Case{1, 0, 22, 20}, Case{0, 1, 12, 50}}) {
    Item(kFishFood, c.food);
    Item(kPirateMap, c.map);
    BuildSea(4);
    EXPECT_EQ(st().fishPool.size(), c.fish);
    EXPECT_EQ(st().seabedItems.size(), c.items);
    EXPECT_EQ(st().seabedKinds.size(), 10u);
    for (const Fish& f : st().fishPool) EXPECT_TRUE(f.name.empty());
    for (const SeabedItem& item : st().seabedItems) EXPECT_TRUE(item.name.empty());
  }
}

TEST_F(SpeciesTest, ANewTripRebuildsAFilledPoolEmpty) {
  BuildSea(1);
  Place(0, 3, 100, 200).talkText = "SPAM!";
  PlaceItem(3, 1, 10);
  BuildSea(2);
  EXPECT_TRUE(st().fishPool[0].name.empty());
  EXPECT_TRUE(st().fishPool[0].talkText.empty());
  EXPECT_TRUE(st().seabedItems[3].name.empty());
}

}  // namespace
}  // namespace tw
