// The fish pool: spawning, the respawn roll, swimming, darting, waves,
// carrying hooked creatures and landing them.
#include "tests/sea_fixture.h"

namespace tw {
namespace {

using PoolTest = SeaTest;

TEST_F(PoolTest, SpawnPlacesTheCreatureInItsBandAtOneSideFacingIn) {
  struct Case {
    int species, trip;
    double r1, r2;
    const char* name;
    int y, x, speed, cellCol, hookedCol, facingLeft;
    const char* note;
  };
  // r1 sets the height in the band: 0 gives 161 and just under 1 gives 220 for the White fish,
  // while the Seahorse's band runs from 441 up to 421. r2 picks the side: 0.0 and 0.4 give the
  // left, 0.5 and above the right. Right-side spawns start at 704, or at 800 for the 160-wide Tuna
  // cell.
  const Case cases[] = {
      {0, 1, 0.0, 0.0, "White fish", 161, -64, 1, 0, 2, 0, "top of the band, from the left"},
      {0, 1, 0.9999999999, 0.0, "White fish", 220, -64, 1, 0, 2, 0, "a draw just below 1 stays in the band"},
      {12, 3, 0.0, 0.5, "Seahorse", 441, 704, -1, 6, 4, 1, "reversed band, from the right, mirrored"},
      {12, 3, 0.99999, 0.4, "Seahorse", 421, -64, 1, 3, 5, 0, "the other end of the reversed band"},
      {3, 3, 0.25, 0.7, "Clown fish", 241, 704, -3, 3, 1, 1, "small sheet mirrors 9 - c"},
      {13, 12, 0.5, 0.99, "Tuna", 226, 800, -6, 2, 0, 1, "big sheet: 2 - c, off by one big cell"},
      {13, 11, 0.5, 0.0, "White fish", 191, -64, 1, 0, 2, 0, "before its first trip a Tuna is a White fish"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // The trip number matters. On trip 11 species 13 spawns as a White fish, and on trip 12 as a
    // Tuna.
    BuildSea(c.trip, 1);
    Script({c.r1, c.r2});
    game().SpawnFish(0, c.species);
    const Fish& f = st().fishPool[0];
    EXPECT_EQ(f.name, c.name);
    EXPECT_EQ(f.y, c.y);
    EXPECT_EQ(f.x, c.x);
    EXPECT_EQ(f.speed, c.speed);
    EXPECT_EQ(f.cellCol, c.cellCol);
    EXPECT_EQ(f.hookedCol, c.hookedCol);
    EXPECT_EQ(f.facingLeft, c.facingLeft);
    // Each spawn takes exactly two draws. The counter is reset so the next case counts only its
    // own.
    EXPECT_EQ(random_.drawn, 2);
    random_.drawn = 0;
  }
}

TEST_F(PoolTest, SpawnOverwritesEveryFieldOfTheOldCreature) {
  BuildSea(5, 1);
  // The old dolphin carries every flag and field a spawn could forget. The Black fish in its place
  // must show none of them, with value 40 and sheet 0.
  Fish& old = Place(0, 18, 300, 250, true);
  old.hooked = true;
  old.landed = true;
  old.landTick = 7;
  old.value = 0;
  old.talkText = "UGH!";
  old.cried = true;
  Script({0.0, 0.0});
  game().SpawnFish(0, 1);
  const Fish& f = st().fishPool[0];
  EXPECT_EQ(f.name, "Black fish");
  EXPECT_FALSE(f.hooked || f.landed || f.cried);
  EXPECT_EQ(f.landTick, 0);
  EXPECT_EQ(f.value, 40);
  EXPECT_EQ(f.facingLeft, 0);
  EXPECT_TRUE(f.talkText.empty());
  EXPECT_EQ(f.sheet, 0);
}

TEST_F(PoolTest, TheRespawnRollUsesTheDrawnSpeciesRarity) {
  struct Case {
    int roll15, species, roll1000;  // Int(Rnd x 15), Int(Rnd x 20), Int(Rnd x 1000)
    const char* spawned;            // "" = nothing
    int draws;
    const char* note;
  };
  // The draws come in order: a 1-in-15 gate, a species out of 20, a 1000 roll against that
  // species' rarity, then the spawn's two. A pass needs the roll + 1 to be at most the rarity, so
  // 14 + 1 = 15 passes the Tuna and 15 + 1 = 16 fails. The counts are 5 for a spawn, 3 for a
  // failed roll and 1 when the gate stops it.
  const Case cases[] = {
      {0, 13, 14, "White fish", 5, "Tuna passes at 15 of 15 and becomes a White fish on trip 1"},
      {0, 13, 15, "", 3, "16 is above the Tuna's 15, though a White fish would pass"},
      {0, 1, 49, "Black fish", 5, "at the rarity"},
      {0, 1, 50, "", 3, "one above it"},
      {1, 1, 0, "", 1, "fourteen frames in fifteen no roll at all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    BuildSea(1, 1);
    // Reset after BuildSea so its own draws are not counted.
    random_.drawn = 0;
    // The spawn's own draws: top of the band, from the left.
    Script({Pick(c.roll15, 15), Pick(c.species, 20), Pick(c.roll1000, 1000), 0.0, 0.0});
    game().UpdateSeaLife();
    const Fish& f = st().fishPool[0];
    EXPECT_EQ(f.name, c.spawned);
    // A fresh creature swims in the frame it arrives.
    if (!f.name.empty()) {
      EXPECT_EQ(f.x, -64 + f.speed);
    }
    EXPECT_EQ(random_.drawn, c.draws);
    // Scripted values left unused after a failed roll are dropped before the next case.
    random_.queue.clear();
  }
}

TEST_F(PoolTest, OnlyACreatureBeyondAFullCellOutsideTheFieldIsRolledFor) {
  struct Case {
    int species, x;
    bool left;
    bool rolled;
  };
  // A 64-wide creature is rolled for at -65 but not at -64, and at 705 but not at 704. The
  // 160-wide Tuna needs 801 on the right, and -161 is past its width on the left.
  const Case cases[] = {
      {1, -64, false, false}, {1, -65, false, true}, {1, 704, true, false},   {1, 705, true, true},
      {13, 800, true, false}, {13, 801, true, true}, {13, -161, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("species " + std::to_string(c.species) + " at " + std::to_string(c.x));
    BuildSea(12, 1);
    Place(0, c.species, c.x, 200, c.left);
    random_.drawn = 0;
    // A nonzero gate draw stops the roll after one draw, so the creature keeps its slot.
    Script({Pick(3, 15)});  // a roll, if any, is skipped
    game().UpdateSeaLife();
    EXPECT_EQ(random_.drawn, c.rolled ? 1 : 0);
    // The creature keeps swimming whether or not it was rolled for.
    EXPECT_EQ(st().fishPool[0].x, c.x + st().fishPool[0].speed);
    random_.queue.clear();
  }
}

TEST_F(PoolTest, ACatchCarriedOffTheFieldIsNeverRolledFor) {
  // The best harpoons reach well past the left edge: a catch on the tip or
  // rising into the boat there is not a creature that swam away.
  struct Case {
    bool hooked, landed;
    const char* note;
  };
  const Case cases[] = {{true, false, "on the harpoon"}, {false, true, "landed"}, {true, true, "landed by a blast"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    BuildSea(1, 1);
    // The clown fish sits centred on the tip, at -326 - 32 = -358 and 300 - 32 = 268, which is
    // well past the -65 limit where a free creature would be rolled for.
    st().tipX = -326;
    st().tipY = 300;
    Fish& f = Place(0, 3, -358, 268);
    f.hooked = c.hooked;
    f.landed = c.landed;
    random_.drawn = 0;
    // A roll, were there one, would pass and put a Black fish in the slot.
    Script({Pick(0, 15), Pick(1, 20), Pick(0, 1000), 0.0, 0.0});
    game().UpdateSeaLife();
    EXPECT_EQ(st().fishPool[0].name, "Clown fish");
    EXPECT_EQ(random_.drawn, 0);
    random_.queue.clear();
  }
}

TEST_F(PoolTest, WavesMoveJelliesAndSeahorsesOverTheirPosition) {
  struct Case {
    int species, x, dy;
  };
  // The offset comes from x before the move and is rounded. For a jelly, x 22 gives 2 x cos(pi /
  // 3) = 1 and x 66 gives -2. For a seahorse, x 31 gives -1.
  const Case cases[] = {
      {5, 0, 2},  {5, 11, 2},   {5, 22, 1},  {5, 33, 0}, {5, 66, -2},  // jelly: 2 x cos(x pi / 66)
      {12, 0, 1}, {12, 31, -1}, {12, 62, 1},                           // seahorse: cos(x pi / 31)
      {1, 0, 0},                                                       // no wave
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("species " + std::to_string(c.species) + " at " + std::to_string(c.x));
    BuildSea(5, 1);
    Place(0, c.species, c.x, 300);
    game().UpdateSeaLife();
    EXPECT_EQ(st().fishPool[0].y, 300 + c.dy);
    EXPECT_EQ(st().fishPool[0].x, c.x + st().fishPool[0].speed);
  }
}

TEST_F(PoolTest, DartersSlowDownAlongTheirCycleRoundingHalvesToEven) {
  struct Case {
    int species, x, step;
    bool left;
    int dx, stepAfter;
    const char* note;
  };
  // After nine full steps of 4, the move is 40 / step. The rounding applies to the new position,
  // half to even, so 200 + 2.5 lands on 202 but 201 + 2.5 on 204. Step 80 ends the cycle and sets
  // dartStep to 0, and a start value of 100 does the same after one slow step.
  const Case cases[] = {
      {10, 200, 0, false, 4, 1, "step 1 at full speed"},
      {10, 200, 8, false, 4, 9, "step 9 still full"},
      {10, 200, 9, false, 4, 10, "step 10: 40 / 10"},
      {10, 200, 10, false, 4, 11, "step 11: 3.6 rounds to 4"},
      {10, 200, 11, false, 3, 12, "step 12: 3.3"},
      {10, 200, 15, false, 2, 16, "step 16: 202.5 goes to 202"},
      {10, 201, 15, false, 3, 16, "step 16: 203.5 goes to 204"},
      {10, 200, 79, false, 0, 0, "step 80: 200.5 stays, cycle restarts"},
      {10, 201, 79, false, 1, 0, "step 80: 201.5 goes to 202"},
      {10, 200, 79, true, 0, 0, "left: 199.5 goes to 200"},
      {10, 201, 79, true, -1, 0, "left: 200.5 goes to 200"},
      {10, 200, 100, false, 0, 0, "the species start value: one slow step, then a new cycle"},
      {4, 200, 100, false, 0, 0, "the Rare fish too"},
      {7, 200, 666, false, 7, 666, "a steady swimmer moves its speed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    BuildSea(7, 1);
    Fish& f = Place(0, c.species, c.x, 300, c.left);
    f.dartStep = static_cast<int16_t>(c.step);
    game().UpdateSeaLife();
    EXPECT_EQ(f.x, c.x + c.dx);
    EXPECT_EQ(f.dartStep, c.stepAfter);
  }
}

TEST_F(PoolTest, ALionFishCycleCoversItsDistanceAndRepeats) {
  BuildSea(7, 1);
  // 160 frames from step 0 cover exactly two cycles, which is why dartStep ends back at 0.
  Fish& f = Place(0, 10, 100, 430);
  f.dartStep = 0;
  std::vector<int> moves;
  for (int i = 0; i < 160; ++i) {
    const int before = f.x;
    game().UpdateSeaLife();
    moves.push_back(f.x - before);
  }
  // Eleven frames of 4, then slower and slower down to 0 or 1.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(moves[static_cast<size_t>(i)], 4) << "step " << i + 1;
  EXPECT_EQ(moves[11], 3);
  EXPECT_EQ(moves[40], 1);  // step 41: 0.98
  for (int i = 11; i < 80; ++i) EXPECT_LE(moves[static_cast<size_t>(i)], moves[static_cast<size_t>(i - 1)]);
  EXPECT_EQ(moves[80], 4);  // the next cycle starts at full speed
  EXPECT_EQ(f.dartStep, 0);
}

TEST_F(PoolTest, HookedCreaturesAreCentredOnTheTip) {
  BuildSea(12, 3);
  // A hooked creature's cell is centred on the tip and rounded half to even. The 64-wide cell
  // gives 300.5 - 32 = 268.5 → 268, the Tuna's 160-wide cell gives 300.5 - 80 = 220.5 → 220, and y
  // is 250.5 - 32 = 218.5 → 218.
  Place(0, 1, 10, 300).hooked = true;
  Place(1, 13, 500, 200, true).hooked = true;
  Place(2, 3, 400, 250);  // not hooked: swims on
  st().boatY = 83;
  st().tipX = 300.5f;
  st().tipY = 250.5f;
  game().UpdateSeaLife();
  EXPECT_EQ(st().fishPool[0].x, 268);  // 268.5 to even
  EXPECT_EQ(st().fishPool[0].y, 218);
  EXPECT_EQ(st().fishPool[1].x, 220);  // 160-wide cell: 220.5 to even
  EXPECT_EQ(st().fishPool[1].y, 218);
  EXPECT_EQ(st().fishPool[2].x, 403);
  EXPECT_EQ(st().fishPool[2].y, 250);
}

TEST_F(PoolTest, ACreatureAboveTheBoatLineLandsWithOneSound) {
  struct Case {
    float tipY;
    bool sfx, lands;
  };
  // Boat top 83: the line is 83 + 50 / 1.5 = 116.33.
  for (const Case& c : {Case{148, true, true}, Case{149, true, false}, Case{148, false, true}}) {
    SCOPED_TRACE("tip " + std::to_string(c.tipY) + (c.sfx ? " sfx" : " quiet"));
    BuildSea(1, 1);
    SetSfx(c.sfx);
    Fish& f = Place(0, 1, 200, 300);
    f.hooked = true;
    st().boatY = 83;
    st().tipX = 200;
    st().tipY = c.tipY;
    game().UpdateSeaLife();
    EXPECT_EQ(f.landed, c.lands);
    EXPECT_EQ(f.hooked, !c.lands);
    EXPECT_EQ(f.landSoundDone, c.lands && c.sfx);
    const auto sounds = Sounds();
    EXPECT_EQ(Contains(sounds, "play outwater.wav"), c.lands && c.sfx);
    if (!c.lands) continue;
    // Next frame it rises, carries no weight and makes no second sound.
    game().UpdateSeaLife();
    // It rises 4 a frame from its landing top of 116.
    EXPECT_EQ(f.y, 116 - 4);
    EXPECT_EQ(f.weight, 0.0f);
    EXPECT_TRUE(Sounds().empty());
  }
}

TEST_F(PoolTest, ALandedCreatureIsNotCarriedEvenIfStillHooked) {
  // A blast can land a creature on the harpoon.
  BuildSea(1, 1);
  Fish& f = Place(0, 1, 200, 300);
  f.hooked = true;
  f.landed = true;
  st().boatY = 83;
  st().tipX = 50;
  st().tipY = 400;
  // It neither follows the far tip nor keeps its x. It rises 4 from 300 to 296 like any landed
  // catch.
  game().UpdateSeaLife();
  EXPECT_EQ(f.x, 200);
  EXPECT_EQ(f.y, 296);
  EXPECT_EQ(f.weight, 0.0f);
}

class TripStartSeaTest : public GameTest {};

TEST_F(TripStartSeaTest, SixCreaturesInsideTheFieldAndTheClamShut) {
  // The checks hold for three seeds because they test only ranges and relations, never exact
  // draws.
  for (uint64_t seed : {1u, 7u, 123u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    HarnessOptions o = DefaultOptions();
    o.seed = seed;
    Harness h(o, surfaces_);
    ASSERT_TRUE(h.game().Click("splash", "cmdnew"));
    const GameState& g = h.game().s;
    ASSERT_EQ(g.fishPool.size(), 12u);
    for (size_t i = 0; i < g.fishPool.size(); ++i) {
      const Fish& f = g.fishPool[i];
      if (i >= 6) {
        EXPECT_TRUE(f.name.empty()) << i;
        continue;
      }
      EXPECT_FALSE(f.name.empty()) << i;
      EXPECT_GE(f.x, 0);
      EXPECT_LE(f.x, 639);
      EXPECT_EQ(f.facingLeft == 1, f.speed < 0);
    }
    EXPECT_EQ(g.clamState, 5);
    EXPECT_EQ(g.clamFrame, 0);
    EXPECT_GE(g.clamWait, 150);
    EXPECT_LE(g.clamWait, 399);
    EXPECT_GE(g.clamX, 50);
    EXPECT_LE(g.clamX, 199);
    EXPECT_EQ(g.seabedItems[0].name, "Pearl");
    EXPECT_EQ(g.seabedItems[0].x, g.clamX + 2);
    EXPECT_EQ(g.seabedItems[0].y, 453);
  }
}

}  // namespace
}  // namespace tw
