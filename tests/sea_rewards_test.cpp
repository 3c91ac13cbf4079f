// Paying landed catches, and the doll that hands out every item.
#include "tests/sea_fixture.h"

namespace tw {
namespace {

class RewardsTest : public SeaTest {
 protected:
  void SetUp() override { BuildSea(1, 3, 3); }
  std::string TargetLine() { return game().ui[WindowId::Form1]["Label5"].caption; }
};

TEST_F(RewardsTest, ACreatureIsPaidItsValueOnceWithAFifthMoreForTheFridge) {
  struct Case {
    int species, fridge, paid;
  };
  const Case cases[] = {
      {0, 0, 30},    {0, 1, 36},    {8, 1, 90}, {15, 1, 552},  // a fifth, rounded down
      {18, 0, -150}, {18, 1, -180},                            // the dolphin's penalty grows too
      {0, 2, 30},                                              // only a count of exactly one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("species " + std::to_string(c.species) + " fridge " + std::to_string(c.fridge));
    BuildSea(20, 3, 3);
    Item(kFridge, c.fridge);
    st().tripEarnings = 100;
    st().tripTarget = 220;
    st().totalFish = 4;
    Fish& f = Place(1, c.species, 200, 100);
    f.landed = true;
    game().PayLandedCatches();
    EXPECT_EQ(st().landedCash, c.paid);
    EXPECT_EQ(st().landedCount, 1);
    EXPECT_EQ(st().tripEarnings, 100 + c.paid);
    EXPECT_EQ(st().totalFish, 5);
    EXPECT_EQ(st().cashMessageText, f.name);
    EXPECT_EQ(st().cashMessageTime, 80);
    EXPECT_EQ(st().cashBubbleCol, -1);
    EXPECT_EQ(f.value, 0);
    EXPECT_EQ(f.landTick, 1);
    EXPECT_EQ(TargetLine(), "Target : " + std::to_string(100 + c.paid) + " / 220");
    // Later frames pay nothing more.
    st().cashMessageTime = 60;
    game().PayLandedCatches();
    EXPECT_EQ(st().landedCash, 0);
    EXPECT_EQ(st().landedCount, 0);
    EXPECT_EQ(st().tripEarnings, 100 + c.paid);
    EXPECT_EQ(st().cashMessageTime, 60);
  }
}

TEST_F(RewardsTest, CatchesOfOneFrameShareAManyMessageAndSeabedItemsGetNoBonus) {
  Item(kFridge, 1);
  Place(0, 1, 200, 100).landed = true;  // Black fish: 40, 48 with the Fridge
  SeabedItem& pearl = PlaceItem(2, 0, 200, 100);
  pearl.landed = true;
  game().PayLandedCatches();
  EXPECT_EQ(st().landedCash, 48 + 750);
  EXPECT_EQ(st().landedCount, 2);
  EXPECT_EQ(st().cashMessageText, "MANY!");
  EXPECT_EQ(st().totalFish, 1);
  EXPECT_EQ(st().totalStuff, 1);
  EXPECT_EQ(pearl.value, "0");
  EXPECT_EQ(TargetLine(), "Target : 798 / 0");

  // One frame apart: two messages, the second replacing the first.
  Place(1, 8, 200, 100).landed = true;
  game().PayLandedCatches();
  EXPECT_EQ(st().cashMessageText, "Red fish");
  EXPECT_EQ(st().landedCash, 90);
  EXPECT_EQ(st().tripEarnings, 798 + 90);
}

TEST_F(RewardsTest, TheSlotIsFreedOnTheTwentiethLandedFrame) {
  Fish& f = Place(0, 1, 200, 100);
  f.landed = true;
  SeabedItem& rock = PlaceItem(1, 1, 200, 100);
  rock.landed = true;
  for (int frame = 1; frame <= 19; ++frame) game().PayLandedCatches();
  EXPECT_EQ(f.name, "Black fish");
  EXPECT_EQ(rock.name, "Rock");
  game().PayLandedCatches();
  EXPECT_TRUE(f.name.empty());
  EXPECT_TRUE(rock.name.empty());
  EXPECT_EQ(f.landTick, 20);
  for (int frame = 0; frame < 5; ++frame) game().PayLandedCatches();
  EXPECT_EQ(f.landTick, 20);
  EXPECT_EQ(st().tripEarnings, 45);  // 40 + 5, once
  EXPECT_EQ(st().totalFish, 1);
  EXPECT_EQ(st().totalStuff, 1);
}

TEST_F(RewardsTest, LandedCatchesArePaidInTheFrameTheyLand) {
  // Through whole frames: the creature comes up past the boat, is paid once
  // and gone twenty frames later.
  GameState& g = st();
  g.boatY = 83;
  g.tipX = 250;
  g.tipY = 140;
  Fish& f = Place(0, 3, 200, 300);  // Clown fish
  f.hooked = true;
  game().UpdateSeaLife();
  game().PayLandedCatches();
  EXPECT_TRUE(f.landed);
  EXPECT_EQ(g.landedCash, 120);
  EXPECT_EQ(g.cashMessageText, "Clown fish");
  for (int i = 0; i < 19; ++i) {
    game().UpdateSeaLife();
    game().PayLandedCatches();
  }
  EXPECT_TRUE(f.name.empty());
  EXPECT_EQ(g.tripEarnings, 120);
}

class DollTest : public RewardsTest {
 protected:
  void SetUp() override {
    for (ShopItem& item : st().inventory) item.count = 0;
    BuildSea(10);  // 12 creature slots, 20 seabed slots
    st().boatY = 83;
    st().tripClock = 30;
    st().tipX = 300;
    st().tipY = 140;
    doll_ = &PlaceItem(1, 9, 300, 300);
    doll_->hooked = true;
  }
  SeabedItem* doll_ = nullptr;
};

TEST_F(DollTest, LandingTheDollHandsOutEveryItemAndTwentySeconds) {
  game().UpdateSeaLife();
  ASSERT_TRUE(doll_->landed);
  for (int i = 0; i < kItemCount; ++i) EXPECT_EQ(st().Count(i), i == kDepthCharge ? 3 : 1) << "item " << i;
  EXPECT_EQ(st().tripClock, 50);
  EXPECT_EQ(st().fishCount, 22);
  EXPECT_EQ(st().seabedCount, 50);
  EXPECT_NEAR(st().reelDivisor, 3.4f, 1e-5f);
  EXPECT_EQ(st().aimStep, 3.0f);
  EXPECT_EQ(st().harpoonSpeed, 16);
  // The pools and this trip's species stay as they were.
  EXPECT_EQ(st().fishPool.size(), 12u);
  EXPECT_EQ(st().seabedItems.size(), 20u);
  EXPECT_EQ(st().species[4].rarity, 10);
  EXPECT_EQ(st().seabedItems[0].value, "1500");
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"play outwater.wav", "play STW03.wav", "play engine.wav"}));
  const auto& list = game().ui[WindowId::Form1]["List1"].lines;
  EXPECT_TRUE(std::find(list.begin(), list.end(), "Depth Charge x 3") != list.end());

  // The doll itself pays 1 in the same frame; the Fridge does not touch it.
  game().PayLandedCatches();
  EXPECT_EQ(st().landedCash, 1);
  EXPECT_EQ(st().cashMessageText, "Vader doll");
  EXPECT_EQ(st().totalStuff, 1);
}

TEST_F(DollTest, TheEngineStartsOnlyIfIdleAndOnlyWithSound) {
  harness().sound().SamplePlay(st().sounds.sndEngine);  // already idling
  Sounds();
  game().UpdateSeaLife();
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"play outwater.wav", "play STW03.wav"}));

  SetUp();
  SetSfx(false);
  game().UpdateSeaLife();
  EXPECT_TRUE(doll_->landed);
  EXPECT_TRUE(Sounds().empty());
  EXPECT_EQ(st().tripClock, 50);
}

TEST_F(DollTest, AfterTheDollThePearlIsWorthDoubleUnlessAlreadyCaught) {
  SeabedItem& pearl = st().seabedItems[0];
  pearl = st().seabedKinds[0];
  game().UpdateSeaLife();
  game().PayLandedCatches();
  pearl.landed = true;
  game().PayLandedCatches();
  EXPECT_EQ(st().landedCash, 1500);  // the Fridge, now owned, does not apply

  // Pearl landed and freed before the doll: the new value lies on a free slot.
  SetUp();
  st().seabedItems[0] = SeabedItem{};
  const int32_t before = st().tripEarnings;
  game().UpdateSeaLife();
  EXPECT_EQ(st().seabedItems[0].value, "1500");
  game().PayLandedCatches();
  EXPECT_EQ(st().tripEarnings, before + 1);  // the doll only
}

}  // namespace
}  // namespace tw
