// The frame's layers and the visual counters that move with it.
#include <QImage>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "sea/fish_pool.h"
#include "tests/fixture.h"
#include "tests/render_probe.h"

namespace tw {

namespace {

// The colour is packed as r + 256·g + 65536·b, with r 27, g 28 and b 85, so it can be compared
// directly with PixelAt values when the fog's bottom band is counted.
constexpr int32_t kFogNavy = 27 + 256 * 28 + 65536 * 85;

// On a miss the failure is recorded, but a default Fish is still returned so the calling test runs
// on.
Fish SpeciesNamed(const GameState& s, const std::string& name) {
  for (const Fish& f : s.species)
    if (f.name == name) return f;
  ADD_FAILURE() << "no species " << name;
  return {};
}

// Wave pictures swing 0, 1, ..., 8, 7, ..., 0, 1, ...
int Triangle(int step) {
  // The period is 16 steps; for example, step 9 gives 7 and step 16 gives 0 again.
  const int p = step % 16;
  return p <= 8 ? p : 16 - p;
}

}  // namespace

// A trip under way, with the sea emptied so a test can place exactly what
// it looks at; frames are then drawn with RenderFrame alone.
class SceneTest : public GameTest {
 protected:
  // Every name is cleared so the pools are empty, and only the first bubble is kept. Blast, fuse
  // and shock are zeroed and radar is owned, so no fog, flash or flicker covers what a test
  // checks. The clam is parked shut at x 500.
  void SetUp() override {
    NewGame();
    PastBanner();
    ASSERT_TRUE(st().clockRunning);
    for (Fish& f : st().fishPool) f.name.clear();
    for (SeabedItem& item : st().seabedItems) item.name.clear();
    st().bubbles.resize(1);
    st().blastTime = 0;
    st().chargeFuse = 0;
    st().cashMessageTime = 1;
    st().shockTime = 0;
    st().inventory[kRadar].count = 1;
    st().clamX = 500;
    st().clamFrame = 0;
  }
  // Only drawing runs here with no game logic, so whatever a test wrote into the state is exactly
  // what gets drawn.
  void Draw() { game().RenderFrame(); }
  const Surface& field() { return game().surfaces().bbuffer; }
  // The background picture: what the field shows where nothing is drawn.
  int32_t Under(int x, int y) { return FromQRgb(field().picture.pixel(x, y)); }
  // This always writes to slot 0, so each call replaces the creature placed before it.
  Fish& PlaceFish(const std::string& species, int x, int y, bool left) {
    Fish& f = st().fishPool[0];
    f = SpeciesNamed(st(), species);
    f.x = static_cast<int16_t>(x);
    f.y = static_cast<int16_t>(y);
    if (left) FaceLeft(f);
    return f;
  }
  Surfaces& g() { return game().surfaces(); }
};

// The scroll counts 0 to 64 and then wraps to 0, which gives 65 values. Starting from 1, the 64
// frames end on 0.
TEST_F(GameTest, WaveScrollMovesOnePixelAFrameAndJumpsBackAfterSixtyFour) {
  NewGame();
  st().waveScroll = 62;
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    Frames(1);
    seen.push_back(st().waveScroll);
  }
  EXPECT_EQ(seen, (std::vector<int>{63, 64, 0, 1}));
  Frames(64);
  EXPECT_EQ(st().waveScroll, 0) << "the strip repeats every 65 frames";
}

// With 25 ms frames, three frames make only 75 ms, so a change comes on every fourth frame (100
// ms). With 33 ms frames, three frames make exactly 99 ms, which is not more than 99, so it also
// takes four. With 34 ms frames, three frames make 102 ms.
TEST_F(GameTest, WavePictureSwingsBetweenEndsAtMostOncePerFrameAfterMoreThan99Ms) {
  // Frame spacing -> frames per picture change (a change needs more than 99 ms).
  const struct {
    uint32_t ms;
    int framesPerStep;
  } cases[] = {{25, 4}, {33, 4}, {34, 3}, {50, 2}, {100, 1}, {1000, 1}};
  NewGame();
  PastBanner();
  for (const auto& c : cases) {
    st().waveFrame = 0;
    st().waveStep = 1;
    // Restarting the tick at the current time makes the first change land exactly framesPerStep
    // frames later.
    st().waveTick = harness().tick().now;
    for (int n = 1; n <= 40; ++n) {
      harness().Advance(c.ms, nullptr);
      ASSERT_EQ(st().waveFrame, Triangle(n / c.framesPerStep)) << c.ms << " ms, frame " << n;
    }
  }
}

// A second game, started the same way and stood in the same place, serves as a reference. Only the
// first game holds Z. The twin's generator is then pushed on by 2 × sprayPixels draws, and the
// next numbers of the two games must agree. With no engine owned, there is no toggling and no
// spray. Engine 1 uses pictures 0 and 1 with 11 spray pixels, and engine 2, alone or with engine
// 1, uses pictures 2 and 3 with 16.
TEST_F(GameTest, EngineFrameAndSprayFollowTheEnginesOwned) {
  const struct {
    int engine1, engine2;
    bool toggles;
    int firstPicture;  // of the two the engine alternates between
    int sprayPixels;
  } cases[] = {{0, 0, false, 0, 0}, {1, 0, true, 0, 11}, {0, 1, true, 2, 16}, {1, 1, true, 2, 16}};
  Surfaces twinSurfaces = LoadedSurfaces();
  Harness twin(DefaultOptions(), twinSurfaces);
  NewGame();
  ASSERT_TRUE(twin.game().Click("splash", "cmdnew"));
  PastBanner();
  for (int i = 0; i < 58; ++i) twin.Advance(25, nullptr);

  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "engines " << c.engine1 << "/" << c.engine2);
    // Both games stand in the same place; only this one holds Z. The spray's
    // random draws are then the only difference between their generators.
    for (Game* gm : {&game(), &twin.game()}) {
      gm->s.inventory[kOutboardEngine].count = static_cast<uint8_t>(c.engine1);
      gm->s.inventory[kOutboardEngine2].count = static_cast<uint8_t>(c.engine2);
      gm->s.engineFrame = 0;
      gm->s.keyZ = 0;
      gm->s.keyX = 0;
    }
    st().keyZ = KeyStateValue(true);
    for (int frame = 1; frame <= 2; ++frame) {
      game().RenderFrame();
      twin.game().RenderFrame();
      EXPECT_EQ(st().engineFrame, c.toggles ? frame % 2 : 0);
      for (int i = 0; i < 2 * c.sprayPixels; ++i) twin.game().Rnd();
      const double next = game().Rnd();
      ASSERT_EQ(next, twin.game().Rnd()) << "spray draws two numbers per pixel";
      if (c.toggles) {
        // The part of the engine left of the hull and above the waves is not covered.
        const int k = c.firstPicture + st().engineFrame;
        const Surfaces& g = game().surfaces();
        const int x = ToLong(st().boatX - 16), y = ToLong(st().boatY + 14);
        EXPECT_EQ(Shows(g.bbuffer, x, y, 16, 118 - y, g.enginedata, 25 * k, 0, &g.enginemask), 1.0) << "picture " << k;
      }
    }
  }
}

// The pupils are drawn into the player picture, which then goes onto the field at boat + (32,
// −50). Compared with angle 0, an angle of 60 moves them 2 left and 1 up, −60 moves them 2 right
// and 1 up, and 90 moves them 3 left and 2 up.
TEST_F(SceneTest, PupilsLeanTowardTheHarpoon) {
  const struct {
    float angle;
    int leftX, rightX, y;
  } cases[] = {{0, 15, 27, 26}, {60, 13, 25, 25}, {-60, 17, 29, 25}, {90, 12, 24, 24}};
  for (const auto& c : cases) {
    st().harpoonAngle = c.angle;
    Draw();
    EXPECT_EQ(Shows(g().nik, c.leftX, c.y, 6, 6, g().eye, 0, 0, &g().eyemask), 1.0) << c.angle;
    EXPECT_EQ(Shows(g().nik, c.rightX, c.y, 6, 6, g().eye, 0, 0, &g().eyemask), 1.0) << c.angle;
    // And the player with those pupils stands on the boat.
    const int px = ToLong(st().boatX + 32), py = ToLong(st().boatY - 50);
    EXPECT_EQ(Shows(field(), px + c.leftX, py + c.y, 6, 6, g().eye, 0, 0, &g().eyemask), 1.0) << c.angle;
    EXPECT_EQ(Shows(field(), px + c.rightX, py + c.y, 6, 6, g().eye, 0, 0, &g().eyemask), 1.0) << c.angle;
  }
}

// The skeleton and player pictures overlap, so the test only compares how much of each shows
// rather than asking for an exact match. A shockTime of 10 gives the skeleton at shockFrame 3 and
// 0 but not at 4, and −1 gives it at frame 5.
TEST_F(SceneTest, ShockFlickersSkeletonAndSparkingHandle) {
  const struct {
    int16_t shockTime, shockFrame;
    bool electrocuted;
  } cases[] = {{0, 0, false}, {10, 4, false}, {10, 3, true}, {10, 0, true}, {-1, 5, true}};
  st().harpoonAngle = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "shockTime " << c.shockTime << " shockFrame " << c.shockFrame);
    st().shockTime = c.shockTime;
    st().shockFrame = c.shockFrame;
    Draw();
    const int px = ToLong(st().boatX + 32), py = ToLong(st().boatY - 50);
    const double skeleton = Shows(field(), px, py, 49, 75, g().nik_el, 0, 0, &g().nik_elmask);
    const double player = Shows(field(), px, py, 49, 75, g().nikpr, 0, 0, &g().nikmask);
    EXPECT_EQ(skeleton > player, c.electrocuted) << skeleton << " vs " << player;
    // At angle 0 the handle is a plain copy around its centre, on top of everything near it.
    const int hx = ToLong(st().boatX + 57) - 6, hy = ToLong(st().boatY + 15) - 39;
    const Surface& handle = c.electrocuted ? g().harhandl_elec : g().harhandl;
    EXPECT_EQ(Shows(field(), hx, hy, 12, 78, handle, 0, 0, nullptr), 1.0);
  }
}

// The first swim step lands on the fifth draw. Facing left makes the steps negative, so the column
// moves leftwards through cellCol + frame. The clown fish and the tuna swing between two frames,
// and the jelly cycles through three. A hooked jelly still steps its frames but is shown in its
// hooked cell.
TEST_F(SceneTest, CreaturesStepTheirSwimFramesEveryFifthDrawnFrame) {
  const struct {
    const char* species;
    bool left;
    bool hooked;
    std::vector<int> frames;  // after each of 15 drawn frames
  } cases[] = {
      {"Clown fish", false, false, {0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1}},
      {"Clown fish", true, false, {0, 0, 0, 0, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, -1}},
      {"Red jelly", false, false, {0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 0}},
      {"Red jelly", true, true, {0, 0, 0, 0, -1, -1, -1, -1, -1, -2, -2, -2, -2, -2, 0}},
      {"Tuna", true, false, {0, 0, 0, 0, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.species << (c.left ? " facing left" : " facing right")
                                    << (c.hooked ? " hooked" : ""));
    Fish& f = PlaceFish(c.species, 300, 250, c.left);
    f.hooked = c.hooked;
    // Each sheet comes in a right-facing and a left-facing copy, so the picture index is 2 × sheet
    // plus 1 when facing left. Sheet 0 cells are 64 wide, and the others are 160.
    const int k = 2 * f.sheet + (c.left ? 1 : 0);
    const int w = f.sheet == 0 ? 64 : 160;
    for (size_t n = 0; n < c.frames.size(); ++n) {
      Draw();
      ASSERT_EQ(f.frame, c.frames[n]) << "frame " << n + 1;
      const int col = c.hooked ? f.hookedCol : f.cellCol + f.frame;
      const int row = c.hooked ? f.hookedRow : f.cellRow;
      ASSERT_EQ(Shows(field(), 300, 250, w, 64, g().spritedata[k], w * col, 64 * row, &g().spritemask[k]), 1.0)
          << "frame " << n + 1 << " shows column " << col << " of sheet " << k;
    }
  }
}

// The alpha works out as 255, 205 and 55 for landTicks 0, 5 and 20. A landed creature is drawn in
// its hooked cell. If the ring's glint were drawn it would spoil the exact blend expected over the
// ring's cell. Magenta source pixels must leave the background showing.
TEST_F(SceneTest, LandedCatchesFadeAt255Minus10PerLandTickWithoutGlintOrSwimming) {
  const Fish clown = SpeciesNamed(st(), "Clown fish");
  for (int landTick : {0, 5, 20}) {
    SCOPED_TRACE(testing::Message() << "landTick " << landTick);
    const int alpha = 255 - 10 * landTick;
    Fish& f = PlaceFish("Clown fish", 100, 200, false);
    f.landed = true;
    f.landTick = static_cast<int16_t>(landTick);
    f.frameTick = 4;
    SeabedItem& ring = st().seabedItems[1];
    ring.name = "Golden ring";
    ring.cellCol = 9;
    ring.cellRow = 3;
    ring.x = 300;
    ring.y = 200;
    ring.landed = true;
    ring.landTick = static_cast<int16_t>(landTick);
    ring.glintAngle = 45;  // would sit over the ring's middle if it were drawn
    ring.glintDx = 0;
    ring.glintDy = 0;
    Draw();
    EXPECT_EQ(f.frameTick, 4) << "a landed creature does not swim";
    EXPECT_EQ(f.frame, 0);
    int checked = 0, wrong = 0;
    auto check = [&](int x, int y, int sx, int sy) {
      for (int j = 0; j < 64; ++j)
        for (int i = 0; i < 64; ++i) {
          const int32_t src = PixelAt(g().sprites[0], sx + i, sy + j);
          const int32_t want = src == kMagenta ? Under(x + i, y + j) : Blend(src, Under(x + i, y + j), alpha);
          ++checked;
          if (!Near(PixelAt(field(), x + i, y + j), want)) ++wrong;
        }
    };
    check(100, 200, 64 * clown.hookedCol, 64 * clown.hookedRow);
    check(300, 200, 64 * 9, 64 * 3);
    EXPECT_EQ(wrong, 0) << "of " << checked;
  }
}

// The glint box is 11 × 11 and centred on the middle of the 64-pixel cell, moved by (glintDx,
// glintDy). At angle 0 it shows no white, and at angle 30 it does. Because the glint sits over
// open water, the rock itself stays fully drawn.
TEST_F(SceneTest, SeabedItemGlintsAtItsOffset) {
  SeabedItem& rock = st().seabedItems[1];
  rock.name = "Rock";
  rock.cellCol = 9;
  rock.cellRow = 0;
  rock.x = 200;
  rock.y = 300;
  rock.glintDx = 40;  // beside the rock, over open water
  rock.glintDy = -10;
  auto whiteNearGlint = [&] {
    return CountPixels(field(), 200 + 40 + 32 - 5, 300 - 10 + 32 - 5, 11, 11, [](int32_t c) {
      const Rgb3 p = Split(c);
      return p.r > 220 && p.g > 220 && p.b > 220;
    });
  };
  rock.glintAngle = 0;
  Draw();
  EXPECT_EQ(whiteNearGlint(), 0);
  rock.glintAngle = 30;
  Draw();
  EXPECT_GT(whiteNearGlint(), 3);
  EXPECT_EQ(Shows(field(), 200, 300, 64, 64, g().spritedata[0], 9 * 64, 0, &g().spritemask[0]), 1.0);
}

// The clam's box is 96 × 96 with its corner at (100, 416), and clamFrame picks the 96-wide column
// in the shell and lid sheets. The layer order checked here is lid over pearl over shell. The
// pearl's cell is column 9, row 1 of sheet 0.
TEST_F(SceneTest, PearlLiesBetweenShellAndLid) {
  st().clamX = 100;
  SeabedItem& pearl = st().seabedItems[0];
  pearl.name = "Pearl";
  pearl.cellCol = 9;
  pearl.cellRow = 1;
  pearl.x = 102;
  pearl.y = 453;
  pearl.glintAngle = 0;
  for (int frame : {8, 0}) {
    SCOPED_TRACE(testing::Message() << "clam frame " << frame);
    st().clamFrame = static_cast<int16_t>(frame);
    Draw();
    int pearlShown = 0, pearlPixels = 0, lidWrong = 0, shellWrong = 0;
    for (int j = 0; j < 96; ++j)
      for (int i = 0; i < 96; ++i) {
        const int x = 100 + i, y = 416 + j;
        const int32_t shown = PixelAt(field(), x, y);
        const bool lid = PixelAt(g().shtopmask, 96 * frame + i, j) == kWhite;
        const bool shell = PixelAt(g().shmask, 96 * frame + i, j) == kWhite;
        const int pi = x - 102, pj = y - 453;
        const bool onPearl =
            pi >= 0 && pi < 64 && pj >= 0 && pj < 64 && PixelAt(g().spritemask[0], 9 * 64 + pi, 64 + pj) == kWhite;
        if (lid) {
          lidWrong += shown != PixelAt(g().shtop, 96 * frame + i, j);
        } else if (onPearl) {
          ++pearlPixels;
          pearlShown += shown == PixelAt(g().sprites[0], 9 * 64 + pi, 64 + pj);
        } else if (shell) {
          shellWrong += shown != PixelAt(g().sh, 96 * frame + i, j);
        }
      }
    EXPECT_EQ(lidWrong, 0) << "the lid covers the pearl";
    EXPECT_EQ(shellWrong, 0);
    EXPECT_EQ(pearlShown, pearlPixels) << "the pearl covers the shell";
    if (frame == 8) {
      EXPECT_GT(pearlShown, 50) << "wide open, the pearl shows";
    } else {
      EXPECT_EQ(pearlShown, 0) << "shut, the pearl is hidden";
    }
  }
}

// The rope is drawn in the buffer's fore colour. Setting that to white lets the rope's pixels be
// counted in rows 299 to 301. With the clock stopped, none may appear.
TEST_F(SceneTest, RopeIsDrawnOnlyWhileTheClockRuns) {
  st().rope.assign(3, RopePoint{});
  st().rope[0].x = 20, st().rope[0].y = 300.4f;
  st().rope[1].x = 60, st().rope[1].y = 300;
  st().rope[2].x = 100.5f, st().rope[2].y = 299.6f;  // rounds to 100 (halves to even), 300
  for (bool running : {true, false}) {
    st().clockRunning = running;
    g().bbuffer.foreColour = kWhite;
    Draw();
    EXPECT_EQ(CountColour(field(), 0, 299, 640, 3, kWhite), running ? 80 : 0) << "clock running " << running;
  }
}

// The first bubble is never drawn. In these cases a ring shows only while age is below 40 and y is
// above 120. The counted box spans x 130 to 210 and covers the bubbles placed at x 140 and 180.
TEST_F(SceneTest, BubblesAfterThePlaceholderAreRingsWhenYoungAndUnderTheSurface) {
  const struct {
    int bubbles;  // after the placeholder
    float y;
    int16_t age;
    bool drawn;
  } cases[] = {{1, 250, 0, false},  {2, 250, 0, true},  {2, 250, 39, true},
               {2, 250, 40, false}, {2, 120, 0, false}, {2, 121, 0, true}};
  for (const auto& c : cases) {
    st().bubbles.assign(1 + static_cast<size_t>(c.bubbles), Bubble{});
    for (size_t i = 1; i < st().bubbles.size(); ++i) {
      Bubble& b = st().bubbles[i];
      b.x = 100.0f + 40.0f * static_cast<float>(i);
      b.y = c.y;
      b.size = 12;
      b.age = c.age;
    }
    Draw();
    const int rings = CountColour(field(), 130, static_cast<int>(c.y) - 2, 80, 18, kWhite);
    EXPECT_EQ(rings > 0, c.drawn) << c.bubbles << " bubbles at y " << c.y << " age " << c.age;
    // The box of bubble 1 holds the outline, not a filled disc.
    if (c.drawn && c.y > 200) {
      // The point (146, y + 6) lies inside bubble 1's 12-pixel box, and it must still show the
      // background.
      const int inside = static_cast<int>(c.y) + 6;
      EXPECT_EQ(PixelAt(field(), 146, inside), Under(146, inside));
    }
  }
}

// The lamp frame picks which of the two bomb pictures is drawn. Once the fuse is 0, the charge is
// no longer drawn there.
TEST_F(SceneTest, DepthChargeSinksWithItsLampAndTheBlastFadesUnderAFlare) {
  st().chargeX = 400;
  st().chargeDrop = 150;
  st().chargeAngle = 0;
  for (uint8_t lamp : {0, 1}) {
    st().chargeFrame = lamp;
    st().chargeFuse = 5;
    Draw();
    EXPECT_EQ(Shows(field(), 384, 247, 32, 32, g().bomb[lamp], 0, 0, nullptr), 1.0);
  }
  st().chargeFuse = 0;
  Draw();
  EXPECT_LT(Shows(field(), 384, 247, 32, 32, g().bomb[1], 0, 0, nullptr), 0.5);

  // The ring shows at 10 x blastTime; the flare's brightest point is white at any age.
  int ringX = -1, ringY = -1, flareX = -1, flareY = -1, brightest = -1;
  // The ring pixel used is the first one where the flare mask is black and the blast picture is
  // not magenta. The flare point used is the mask's brightest pixel, which lies 3 in from the
  // blast picture's corner.
  for (int y = 0; y < 154; ++y)
    for (int x = 0; x < 154; ++x) {
      const int32_t m = PixelAt(g().fmask, x + 3, y + 3);
      if (ringX < 0 && m == kBlack && PixelAt(g().ex, x, y) != kMagenta) ringX = x, ringY = y;
      const Rgb3 b = Split(m);
      if (b.r + b.g + b.b > brightest) brightest = b.r + b.g + b.b, flareX = x + 3, flareY = y + 3;
    }
  ASSERT_GE(ringX, 0);
  ASSERT_EQ(brightest, 3 * 255);
  for (int16_t blastTime : {25, 12, 1}) {
    st().blastTime = blastTime;
    st().blastX = 150;
    st().blastY = 150;
    Draw();
    // The blend alpha is 10 × blastTime, so 250, 120 and 10 for the three ages.
    EXPECT_TRUE(Near(PixelAt(field(), 150 + ringX, 150 + ringY),
                     Blend(PixelAt(g().ex, ringX, ringY), Under(150 + ringX, 150 + ringY), 10 * blastTime)))
        << "blastTime " << blastTime;
    EXPECT_EQ(PixelAt(field(), 150 - 3 + flareX, 150 - 3 + flareY), kWhite) << "blastTime " << blastTime;
  }
}

TEST_F(SceneTest, WithoutRadarTheDeepIsDarkInADumpedFrame) {
  // The dump command writes the frame as a picture file, and an empty notes stream means it
  // reported nothing. Without radar, the bottom 64 rows are solid navy, the fog darkens between
  // 384 and 448, and the chest is hidden. With radar, none of this happens.
  const std::string path = (std::filesystem::temp_directory_path() / "tidewake_scene_fog.png").string();
  for (int radar : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "radar " << radar);
    st().inventory[kRadar].count = static_cast<uint8_t>(radar);
    SeabedItem& chest = st().seabedItems[1];
    chest.name = "Chest";
    chest.cellCol = 9;
    chest.cellRow = 2;
    chest.x = 300;
    chest.y = 450;
    chest.glints = false;
    chest.glintAngle = 0;
    Frames(1);
    Command dump;
    dump.verb = "dump";
    dump.args = {path};
    std::ostringstream notes;
    harness().Execute(dump, nullptr, notes);
    ASSERT_EQ(notes.str(), "");
    Surface frame;
    frame.img = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(frame.img.size(), QSize(640, 512));
    const int navyBottom = CountColour(frame, 0, 448, 640, 64, kFogNavy);
    // Between 384 and 448 the fog thickens downwards.
    const auto darkness = [&](int y) {
      const Rgb3 p = Split(PixelAt(frame, 80, y));
      return p.r + p.g + p.b;
    };
    // Only 62 rows are checked because the chest starts at row 450 and the frame ends at row 512.
    const double chestShown = Shows(frame, 300, 450, 64, 62, g().sprites[0], 9 * 64, 2 * 64, &g().spritemask[0]);
    if (radar == 0) {
      EXPECT_EQ(navyBottom, 640 * 64);
      EXPECT_GT(darkness(390), darkness(420));
      EXPECT_GT(darkness(420), darkness(446));
      EXPECT_EQ(chestShown, 0.0);
    } else {
      EXPECT_EQ(navyBottom, 0);
      EXPECT_EQ(PixelAt(frame, 80, 420), Under(80, 420));
      EXPECT_EQ(chestShown, 1.0);
    }
  }
  std::filesystem::remove(path);
}

}  // namespace tw
