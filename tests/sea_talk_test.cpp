// What the creatures say: who may start a line, which line and colour, how
// long it lasts, and the cry when hooked.
#include "tests/sea_fixture.h"

namespace tw {
namespace {

// Calling SetUp again inside a case loop rebuilds the sea, so a creature or a line left by the
// previous case does not carry over.
class TalkTest : public SeaTest {
 protected:
  void SetUp() override { BuildSea(20, 1, 1); }
  // Slot 0 of the pool, where each test places its one creature.
  Fish& f() { return st().fishPool[0]; }
};

TEST_F(TalkTest, OnlyASlowEnoughFreeCreatureInTheMiddleMayStartALine) {
  struct Case {
    int species, x;
    bool left;
    int landTick;
    bool mayTalk;
    const char* note;
  };
  // Both position bounds are inclusive: a creature may talk from x 96 to x 416, and one pixel past
  // either edge keeps it silent.
  const Case cases[] = {
      {1, 96, false, 0, true, "left edge at 96"},
      {1, 95, false, 0, false, "at 95"},
      {1, 416, false, 0, true, "at 416"},
      {1, 417, false, 0, false, "at 417"},
      {10, 200, false, 0, true, "speed 4 to the right"},
      {9, 200, false, 0, false, "speed 5 to the right"},
      {13, 200, false, 0, false, "a Tuna swimming right"},
      {13, 200, true, 0, true, "the same Tuna swimming left"},
      {1, 200, false, 1, false, "landed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    SetUp();
    Place(0, c.species, c.x, 300, c.left).landTick = static_cast<int16_t>(c.landTick);
    random_.drawn = 0;
    // Three draws are queued in order: the talk roll out of 999, the line out of 27 and the colour
    // out of 6.
    Script({Pick(3, 999), Pick(0, 27), Pick(0, 6)});
    game().FishTalk();
    EXPECT_EQ(f().talkText, c.mayTalk ? "SPAM!" : "");
    // A creature barred from talking consumes no draw at all, so the whole script is left unread.
    EXPECT_EQ(random_.drawn, c.mayTalk ? 3 : 0);
    // Unread draws are dropped so that the next case starts from an empty queue.
    random_.queue.clear();
  }
}

TEST_F(TalkTest, FourChancesInNineHundredNinetyNine) {
  // Rolls 0 to 3 talk (four values out of 999) and rolls 4 and 998 do not; a failed roll consumes
  // only that first draw.
  for (int roll : {0, 3, 4, 998}) {
    SetUp();
    Place(0, 1, 200, 300);
    random_.drawn = 0;
    Script({Pick(roll, 999), Pick(1, 27), Pick(0, 6)});
    game().FishTalk();
    EXPECT_EQ(!f().talkText.empty(), roll <= 3) << roll;
    EXPECT_EQ(random_.drawn, roll <= 3 ? 3 : 1);
    random_.queue.clear();
  }
}

TEST_F(TalkTest, ALineHasItsTextPlaceTimeAndColour) {
  struct Case {
    int line;
    const char* text;
    int colour;
    int32_t rgb;
  };
  // The colour index picks one of six colours, and indexes 1 and 3 both give the same yellow.
  const Case cases[] = {
      {0, "SPAM!", 0, Rgb(255, 192, 0)},
      {13, "IT'S PEANUT BUTTER JELLY TIME!", 1, Rgb(255, 255, 0)},
      {17, "The Force is strong in this one...", 2, Rgb(128, 255, 255)},
      {22, "Whoa, I just saw captain Jack Sparrow!", 3, Rgb(255, 255, 0)},
      {25, "Is there life after death?", 4, Rgb(128, 255, 128)},
      {26, "I'm off to play some Zanbrik!?", 5, Rgb(255, 192, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    Place(0, 1, 200, 300);
    Script({Pick(0, 999), Pick(c.line, 27), Pick(c.colour, 6)});
    game().FishTalk();
    EXPECT_EQ(f().talkText, c.text);
    EXPECT_EQ(f().talkTime, 60);
    // The position is stored as text, taken from where the creature is when the line starts.
    EXPECT_EQ(f().talkX, "200");
    EXPECT_EQ(f().talkY, "300");
    EXPECT_EQ(f().talkColour, c.rgb);
  }
}

TEST_F(TalkTest, ALineStaysWhereItStartedUntilItsTimeIsUp) {
  Place(0, 1, 200, 300);
  Script({Pick(0, 999), Pick(2, 27), Pick(0, 6)});
  game().FishTalk();
  // Moving the creature after the line starts shows that the text keeps its starting place.
  f().x = 250;
  f().talkTime = 1;
  random_.drawn = 0;
  game().FishTalk();  // still speaking: no new roll, the text stays put
  EXPECT_EQ(random_.drawn, 0);
  EXPECT_EQ(f().talkText, "A fine day today.");
  EXPECT_EQ(f().talkX, "200");
  f().talkTime = 0;  // counted down by the drawing
  Script({Pick(500, 999)});
  game().FishTalk();
  EXPECT_TRUE(f().talkText.empty());
  EXPECT_EQ(random_.drawn, 1);  // cleared, and free to roll again at once
}

TEST_F(TalkTest, AHookedCreatureCriesOnceUntilItsSlotIsFreed) {
  Fish& fish = Place(0, 15, 600, 300);  // anywhere, any speed
  fish.talkText = "SPAM!";
  fish.talkTime = 20;
  fish.hooked = true;
  // A hooked creature draws only twice: the cry out of 10, then its colour out of 6.
  Script({Pick(9, 10), Pick(4, 6)});
  game().FishTalk();
  EXPECT_EQ(fish.talkText, "::gulp::");  // the cry replaces the line
  EXPECT_EQ(fish.talkTime, 60);
  EXPECT_EQ(fish.talkX, "600");
  EXPECT_EQ(fish.talkColour, Rgb(128, 255, 128));
  EXPECT_TRUE(fish.cried);
  // Once it has cried, a still-hooked creature draws nothing more, and its spent text is cleared.
  random_.drawn = 0;
  fish.talkTime = 0;
  game().FishTalk();
  EXPECT_EQ(random_.drawn, 0);
  EXPECT_TRUE(fish.talkText.empty());

  // Landed and freed: the next creature in the slot can cry again.
  fish.name.clear();
  // With the slot emptied, this pass resets cried before another creature arrives.
  game().FishTalk();
  EXPECT_FALSE(fish.cried);
  // Two zero draws feed SpawnFish as it fills slot 0 again.
  Script({0.0, 0.0});
  game().SpawnFish(0, 1);
  fish.hooked = true;
  Script({Pick(0, 10), Pick(0, 6)});
  game().FishTalk();
  EXPECT_EQ(fish.talkText, "Damn!!");
}

}  // namespace
}  // namespace tw
