// The harpoon's tip against creatures, seabed items and the clam, pixel by
// pixel on the real pictures.
#include <functional>

#include "tests/sea_fixture.h"

namespace tw {
namespace {

// A found point, or (-1, -1) when the search matched nothing. found() reads dx alone because
// FindOffset sets both fields or neither.
struct Offset {
  int dx = -1, dy = -1;
  bool found() const { return dx >= 0; }
};

// The first point strictly inside a w x h cell where `want` holds.
Offset FindOffset(int w, int h, const std::function<bool(int, int)>& want) {
  // Starting at 1 skips row and column 0 of the cell, and rows are scanned before columns, so the
  // match returned is the topmost, then leftmost. For example, if `want` holds only at (5, 3) and
  // (2, 7), the result is {5, 3}.
  for (int dy = 1; dy < h; ++dy)
    for (int dx = 1; dx < w; ++dx)
      if (want(dx, dy)) return {dx, dy};
  // With no match the defaults remain, so every caller ASSERTs found() before it moves the tip.
  return {};
}

// Each test rebuilds the sea, places creatures or seabed items, puts the tip on a pixel found in
// the real sprite sheets, calls CheckHarpoonHits and checks the hooks, the harpoon state and the
// sounds played.
class HitsTest : public SeaTest {
 protected:
  void SetUp() override {
    BuildSea(20, 3, 3);
    // Hits are tested only while the harpoon goes down (see
    // NothingIsHookedOnTheWayUpOrOnceLanded), so each test starts that way.
    st().harpoonState = HarpoonState::Descending;
  }
  // A point drawn in the first swim frame of every creature given.
  Offset CommonOpaque(std::initializer_list<const Fish*> fish) {
    // Creatures placed at the same position share this offset, so one tip pixel lies on all of
    // them and the pool order decides what happens.
    return FindOffset(64, 64, [&](int dx, int dy) {
      for (const Fish* f : fish)
        if (!DrawnAt(*f, dx, dy)) return false;
      return true;
    });
  }
  bool ItemDrawn(const SeabedItem& item, int dx, int dy) {
    // All seabed items are read from the one sheet sprites[0] in 64-pixel cells. cellCol and
    // cellRow pick the item's cell, and dx, dy stay offsets inside it.
    return Drawn(surfaces_.sprites[0], item.cellCol * 64 + dx, item.cellRow * 64 + dy);
  }
  void Tip(int x, int y) {
    st().tipX = static_cast<float>(x);
    st().tipY = static_cast<float>(y);
  }
  bool Descending() { return st().harpoonState == HarpoonState::Descending; }
};

TEST_F(HitsTest, OnlyADrawnPixelOfTheFirstSwimFrameHooks) {
  // Both facings are tried because the mirrored picture puts its gaps at other offsets.
  for (bool left : {false, true}) {
    SCOPED_TRACE(left ? "facing left" : "facing right");
    Fish& f = Place(0, 1, 200, 300, left);  // Black fish
    // Between the fins: a key-coloured pixel with the fish drawn on both sides.
    const Offset gap = FindOffset(64, 64, [&](int dx, int dy) {
      if (DrawnAt(f, dx, dy)) return false;
      bool before = false, after = false;
      // The undrawn pixel must have drawn pixels both left and right of it on its row. That keeps
      // it inside the fish's outline rather than in the margin of the cell.
      for (int x = 1; x < dx; ++x) before |= DrawnAt(f, x, dy);
      for (int x = dx + 1; x < 64; ++x) after |= DrawnAt(f, x, dy);
      return before && after;
    });
    ASSERT_TRUE(gap.found());
    // The tip is inside the fish's cell but on a key-coloured pixel, so the fish is not hooked and
    // the descent goes on.
    Tip(200 + gap.dx, 300 + gap.dy);
    game().CheckHarpoonHits();
    EXPECT_FALSE(f.hooked);
    EXPECT_TRUE(Descending());

    const Offset body = CommonOpaque({&f});
    ASSERT_TRUE(body.found());
    Tip(200 + body.dx, 300 + body.dy);
    game().CheckHarpoonHits();
    EXPECT_TRUE(f.hooked);
    EXPECT_TRUE(Descending());  // it goes on collecting
    // A second test at the same tip, with the fish already hooked, must not add to the sound log.
    game().CheckHarpoonHits();
    EXPECT_EQ(Sounds(), std::vector<std::string>{"play hit.wav"});  // once per creature
  }
}

// With frame 1 on screen, a pixel drawn only in frame 1 misses and a pixel drawn only in frame 0
// hooks. So the hit test reads frame 0 whatever the creature shows.
TEST_F(HitsTest, TheTestUsesTheFirstSwimFrameWhateverIsOnScreen) {
  Fish& f = Place(0, 1, 200, 300);
  f.frame = 1;
  const Offset onlySecond =
      FindOffset(64, 64, [&](int dx, int dy) { return !DrawnAt(f, dx, dy) && DrawnAt(f, dx, dy, 1); });
  const Offset onlyFirst =
      FindOffset(64, 64, [&](int dx, int dy) { return DrawnAt(f, dx, dy) && !DrawnAt(f, dx, dy, 1); });
  ASSERT_TRUE(onlySecond.found());
  ASSERT_TRUE(onlyFirst.found());
  Tip(200 + onlySecond.dx, 300 + onlySecond.dy);
  game().CheckHarpoonHits();
  EXPECT_FALSE(f.hooked);
  Tip(200 + onlyFirst.dx, 300 + onlyFirst.dy);
  game().CheckHarpoonHits();
  EXPECT_TRUE(f.hooked);
}

TEST_F(HitsTest, NothingIsHookedOnTheWayUpOrOnceLanded) {
  Fish& f = Place(0, 1, 200, 300);
  // The landed creature shares the pixel with f, so only its landed flag can keep it off the
  // harpoon.
  Fish& landed = Place(1, 8, 200, 300);
  landed.landed = true;
  const Offset body = CommonOpaque({&f, &landed});
  ASSERT_TRUE(body.found());
  Tip(200 + body.dx, 300 + body.dy);
  st().harpoonState = HarpoonState::Ascending;
  game().CheckHarpoonHits();
  EXPECT_FALSE(f.hooked);
  st().harpoonState = HarpoonState::Descending;
  game().CheckHarpoonHits();
  EXPECT_TRUE(f.hooked);
  EXPECT_FALSE(landed.hooked);
}

// The slots are filled in order with the electric creature in the middle, all on one pixel. The
// earlier hook stays, the test stops at the shocker, and the harpoon turns up with shockTime 75
// and only the first creature's hit sound.
TEST_F(HitsTest, AShockEndsTheTestsButKeepsEarlierHooks) {
  for (int electric : {6, 19}) {  // Green jelly, Volt Eel
    SCOPED_TRACE(electric);
    // The sea is rebuilt each pass because the previous pass left the harpoon ascending and a
    // creature hooked.
    BuildSea(20, 3, 3);
    st().harpoonState = HarpoonState::Descending;
    Fish& first = Place(0, 1, 200, 300);
    Fish& jolt = Place(1, electric, 200, 300);
    Fish& later = Place(2, 8, 200, 300);
    const Offset p = CommonOpaque({&first, &jolt, &later});
    ASSERT_TRUE(p.found());
    Tip(200 + p.dx, 300 + p.dy);
    game().CheckHarpoonHits();
    EXPECT_TRUE(first.hooked);
    EXPECT_FALSE(jolt.hooked);
    EXPECT_FALSE(later.hooked);
    EXPECT_EQ(st().harpoonState, HarpoonState::Ascending);
    EXPECT_EQ(st().shockTime, 75);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"play hit.wav"});
  }
}

TEST_F(HitsTest, ArmourBouncesWithoutTheMeteorHarpoonAndTheBigSharkAlways) {
  struct Case {
    int species, meteor;
    bool sfx, bounces;
  };
  // Species 11 and 17 bounce only while the meteor harpoon count is 0. Species 15 bounces even
  // with it, and the last row checks that a bounce with sound effects off plays nothing.
  const Case cases[] = {
      {11, 0, true, true},  {11, 1, true, false},  // Sea turtle
      {17, 0, true, true},  {17, 1, true, false},  // Shark
      {15, 0, true, true},  {15, 1, true, true},   // Big shark
      {15, 1, false, true},                        // quietly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("species " + std::to_string(c.species) + " meteor " + std::to_string(c.meteor));
    BuildSea(20, 3, 3);
    Item(kMeteorHarpoon, c.meteor);
    SetSfx(c.sfx);
    st().harpoonState = HarpoonState::Descending;
    Fish& target = Place(0, c.species, 200, 300);
    // A Black fish behind the target, on the same pixel, shows the difference. After a bounce it
    // stays free, and after a pass it is hooked too with its own hit sound.
    Fish& behind = Place(1, 1, 200, 300);
    const Offset p = CommonOpaque({&target, &behind});
    ASSERT_TRUE(p.found());
    Tip(200 + p.dx, 300 + p.dy);
    game().CheckHarpoonHits();
    EXPECT_EQ(target.hooked, !c.bounces);
    EXPECT_EQ(behind.hooked, !c.bounces);  // a bounce leaves the rest of the pool alone
    EXPECT_EQ(Descending(), !c.bounces);
    const auto sounds = Sounds();
    if (c.bounces) {
      EXPECT_EQ(sounds, c.sfx ? std::vector<std::string>{"play boing.wav"} : std::vector<std::string>{});
    } else {
      EXPECT_EQ(sounds, (std::vector<std::string>{"play hit.wav", "play hit.wav"}));
    }
  }
}

TEST_F(HitsTest, TheLuckyCharmLetsTheHarpoonPassThroughDolphins) {
  for (int charm : {0, 1}) {
    BuildSea(20, 3, 3);
    Item(kLuckyCharm, charm);
    st().harpoonState = HarpoonState::Descending;
    // The dolphin is hooked only without the charm. Either way the harpoon keeps descending.
    Fish& dolphin = Place(0, 18, 200, 300, true);
    const Offset p = CommonOpaque({&dolphin});
    ASSERT_TRUE(p.found());
    Tip(200 + p.dx, 300 + p.dy);
    game().CheckHarpoonHits();
    EXPECT_EQ(dolphin.hooked, charm == 0);
    EXPECT_TRUE(Descending());
  }
}

TEST_F(HitsTest, OneSeabedItemPerShotWithItsOwnSound) {
  struct Case {
    int kind;
    const char* sound;
  };
  const Case cases[] = {{1, "hit_simple.wav"}, {6, "hit_simple.wav"}, {7, "hit_simple.wav"},
                        {9, "ESB001.wav"},     {5, "harp.wav"},       {2, "harp.wav"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sound);
    BuildSea(20, 3, 3);
    st().harpoonState = HarpoonState::Descending;
    // Two items of the same kind lie on the same spot. Only the first is hooked, because the
    // harpoon turns up on the first seabed hit.
    SeabedItem& first = PlaceItem(1, c.kind, 300);
    SeabedItem& second = PlaceItem(2, c.kind, 300);
    const Offset p = FindOffset(64, 64, [&](int dx, int dy) { return ItemDrawn(first, dx, dy); });
    ASSERT_TRUE(p.found());
    // Items placed at x 300 have their cell top at y 448, the sand line the seabed tests assert,
    // so the tip is offset from (300, 448).
    Tip(300 + p.dx, 448 + p.dy);
    game().CheckHarpoonHits();
    EXPECT_TRUE(first.hooked);
    EXPECT_FALSE(second.hooked);
    EXPECT_EQ(st().harpoonState, HarpoonState::Ascending);
    EXPECT_EQ(Sounds(), std::vector<std::string>{std::string("play ") + c.sound});
  }
}

TEST_F(HitsTest, ACreatureOnTheHarpoonKeepsTheSeabedUntested) {
  // A creature already on the harpoon, even one far from the tip, stops the seabed from being
  // tested at all. The chest under the tip stays free and the harpoon keeps going down.
  Place(0, 1, 500, 200).hooked = true;  // hooked earlier, far from the tip
  SeabedItem& chest = PlaceItem(1, 2, 300);
  const Offset p = FindOffset(64, 64, [&](int dx, int dy) { return ItemDrawn(chest, dx, dy); });
  ASSERT_TRUE(p.found());
  Tip(300 + p.dx, 448 + p.dy);
  game().CheckHarpoonHits();
  EXPECT_FALSE(chest.hooked);
  EXPECT_TRUE(Descending());
}

TEST_F(HitsTest, TheDebrisAvoiderPassesJunkOnly) {
  for (int avoider : {0, 1}) {
    for (int kind : {1, 6, 7, 5, 8, 9}) {  // Rock, Boot, Anchor; Old radio, Ancient urn, Vader doll
      BuildSea(20, 3, 3);
      Item(kDebrisAvoider, avoider);
      st().harpoonState = HarpoonState::Descending;
      SeabedItem& item = PlaceItem(1, kind, 300);
      SCOPED_TRACE(item.name + (avoider ? " with the avoider" : ""));
      const Offset p = FindOffset(64, 64, [&](int dx, int dy) { return ItemDrawn(item, dx, dy); });
      ASSERT_TRUE(p.found());
      Tip(300 + p.dx, 448 + p.dy);
      game().CheckHarpoonHits();
      // Kinds 1, 6 and 7 pass through only when the avoider count is exactly 1. Every other kind
      // is hooked either way.
      const bool junk = kind == 1 || kind == 6 || kind == 7;
      EXPECT_EQ(item.hooked, !(junk && avoider == 1));
    }
  }
}

TEST_F(HitsTest, ThePearlIsHookedOnlyWhileTheClamIsWideOpen) {
  st().clamX = 100;
  // clamX is set before the sea is built, and PlaceSeabedItems puts the pearl at clamX + 2 = 102.
  BuildSea(20, 0, 1);
  game().PlaceSeabedItems();
  SeabedItem& pearl = st().seabedItems[0];
  ASSERT_EQ(pearl.x, 102);
  // A pearl pixel that the shut clam's shell covers.
  const Offset p = FindOffset(
      64, 64, [&](int dx, int dy) { return ItemDrawn(pearl, dx, dy) && Drawn(surfaces_.sh, 2 + dx, 453 - 416 + dy); });
  // The lambda reads frame 0 of surfaces_.sh with the clam's top at y 416. Pearl pixel (dx, dy),
  // at (102 + dx, 453 + dy), therefore maps to shell pixel (2 + dx, 37 + dy).
  ASSERT_TRUE(p.found());
  // Only frames 6 to 8 hook the pearl, playing harp.wav. At frame 0 the shut shell over the pixel
  // bounces with boing.wav, and frames 1 to 5 are only checked for no hook.
  for (int frame = 0; frame <= 8; ++frame) {
    SCOPED_TRACE("clam frame " + std::to_string(frame));
    st().clamFrame = static_cast<int16_t>(frame);
    st().harpoonState = HarpoonState::Descending;
    // Each frame starts from a fresh descent with the pearl free and its hook sound unplayed, so
    // earlier frames cannot leak into later ones.
    pearl.hooked = false;
    pearl.hookSoundDone = false;
    Tip(102 + p.dx, 453 + p.dy);
    game().CheckHarpoonHits();
    const auto sounds = Sounds();
    EXPECT_EQ(pearl.hooked, frame > 5);
    if (frame > 5) {
      EXPECT_EQ(sounds, std::vector<std::string>{"play harp.wav"});
      EXPECT_EQ(st().harpoonState, HarpoonState::Ascending);
    }
    if (frame == 0) {
      EXPECT_EQ(sounds, std::vector<std::string>{"play boing.wav"});  // the shell
      EXPECT_EQ(st().harpoonState, HarpoonState::Ascending);
    }
  }
}

TEST_F(HitsTest, TheOpenClamsMouthLetsTheHarpoonPassAndItsShellBounces) {
  st().clamX = 100;
  st().clamFrame = 8;
  // Frame 8 sits in the ninth 96-pixel cell. The mouth pixel is an undrawn pixel directly under a
  // drawn one, and the shell pixel is the first drawn one. Both are offsets from the clam's
  // top-left at (100, 416).
  const Offset mouth = FindOffset(96, 96, [&](int dx, int dy) {
    return !Drawn(surfaces_.sh, 8 * 96 + dx, dy) && Drawn(surfaces_.sh, 8 * 96 + dx, dy - 1);
  });
  const Offset shell = FindOffset(96, 96, [&](int dx, int dy) { return Drawn(surfaces_.sh, 8 * 96 + dx, dy); });
  ASSERT_TRUE(mouth.found());
  ASSERT_TRUE(shell.found());
  Tip(100 + mouth.dx, 416 + mouth.dy);
  game().CheckHarpoonHits();
  EXPECT_TRUE(Descending());
  // After the pass through the mouth left it descending, the shell turns it up with a single
  // boing.wav.
  Tip(100 + shell.dx, 416 + shell.dy);
  game().CheckHarpoonHits();
  EXPECT_EQ(st().harpoonState, HarpoonState::Ascending);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"play boing.wav"});
}

}  // namespace
}  // namespace tw
