// The imaging layer's copies skip work (clear mask pixels, pixels a turned
// picture cannot reach) and do their arithmetic two channels at a time. Each
// must still give exactly the pixels of the plain one-pixel-at-a-time
// version, for any placement: inside, across every edge, off the picture.
#include <gtest/gtest.h>

#include <QPainter>
#include <random>

#include "render/imaging.h"
#include "tests/imaging_reference.h"

namespace tw {
namespace {

// A picture of random opaque colours, with about one pixel in `keyEvery`
// the key colour and, when `greys`, a share of mask-like pixels (clear,
// solid, grey) among them.
Surface RandomSurface(std::mt19937& rng, int w, int h, int32_t key, int keyEvery, bool greys = false) {
  Surface s = MakeSurface(w, h, kBlack);
  std::uniform_int_distribution<int> byte(0, 255), pick(0, 9);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int32_t c = Rgb(byte(rng), byte(rng), byte(rng));
      if (keyEvery > 0 && byte(rng) % keyEvery == 0) c = key;
      if (greys) {
        const int p = pick(rng);
        if (p < 3) c = kBlack;
        if (p >= 3 && p < 6) c = kWhite;
        if (p == 6) c = Rgb(p * 20, p * 20, p * 20);
      }
      SetPixel(s, x, y, c);
    }
  s.picture = s.img.copy();
  return s;
}

struct Placement {
  int dx, dy, w, h, sx, sy;
};

// Places that cross every edge of a 24 x 20 scene and of a 13 x 9 picture.
Placement RandomPlacement(std::mt19937& rng) {
  std::uniform_int_distribution<int> pos(-15, 26), size(-1, 18), off(-4, 10);
  return {pos(rng), pos(rng), size(rng), size(rng), off(rng), off(rng)};
}

// The blends eight pixels at a time (where the processor has them) or four.
struct PixelsAtOnce {
  bool was;
  explicit PixelsAtOnce(bool eight) : was(UseEightPixelsAtOnce(eight)) {}
  PixelsAtOnce(const PixelsAtOnce&) = delete;
  PixelsAtOnce& operator=(const PixelsAtOnce&) = delete;
  ~PixelsAtOnce() { UseEightPixelsAtOnce(was); }
};

TEST(FastImaging, MaskedBlendedAndOpaqueCopiesMatchThePlainOnes) {
  for (const bool eight : {true, false}) {
    SCOPED_TRACE(eight ? "eight pixels at once where the processor can" : "four at once");
    const PixelsAtOnce use(eight);
    std::mt19937 rng(7);
    for (int n = 0; n < 600; ++n) {
      const Surface src = RandomSurface(rng, 13, 9, kMagenta, 4);
      const Surface mask = RandomSurface(rng, 13, 9, kBlack, 0, true);
      const Surface scene = RandomSurface(rng, 24, 20, kBlack, 0);
      const Placement p = RandomPlacement(rng);
      const int mx = p.sx + static_cast<int>(rng() % 3) - 1, my = p.sy + static_cast<int>(rng() % 3) - 1;
      const auto alpha = static_cast<uint8_t>(rng() % 256);
      const bool useKey = rng() % 2 == 0;

      auto compare = [&](const char* what, const auto& fast, const auto& plain) {
        Surface a = scene, b = scene;
        a.img = scene.img.copy(), b.img = scene.img.copy();
        fast(a);
        plain(b);
        ASSERT_EQ(a.img, b.img) << what << " case " << n << " at " << p.dx << "," << p.dy << " size " << p.w << "x"
                                << p.h << " from " << p.sx << "," << p.sy;
      };
      compare(
          "FastMask", [&](Surface& d) { FastMask(d, p.dx, p.dy, p.w, p.h, src, p.sx, p.sy, mask, mx, my); },
          [&](Surface& d) { reference::FastMask(d, p.dx, p.dy, p.w, p.h, src, p.sx, p.sy, mask, mx, my); });
      compare(
          "AlphaBlend",
          [&](Surface& d) { AlphaBlend(d, p.dx, p.dy, p.w, p.h, src, p.sx, p.sy, alpha, kMagenta, useKey); },
          [&](Surface& d) {
            reference::AlphaBlend(d, p.dx, p.dy, p.w, p.h, src, p.sx, p.sy, alpha, kMagenta, useKey);
          });
      compare(
          "AlphaMask", [&](Surface& d) { AlphaMask(d, p.dx, p.dy, p.w, p.h, src, p.sx, p.sy, mask, mx, my); },
          [&](Surface& d) { reference::AlphaMask(d, p.dx, p.dy, p.w, p.h, src, p.sx, p.sy, mask, mx, my); });
      compare(
          "BitBlt", [&](Surface& d) { BitBlt(d, p.dx, p.dy, p.w, p.h, src, p.sx, p.sy); },
          [&](Surface& d) { reference::BitBlt(d, p.dx, p.dy, p.w, p.h, src, p.sx, p.sy); });
      if (HasFailure()) return;
    }
  }
}

// The masked copies work out what they need of a mask once (its white
// stretches, its opacities): a mask drawn on afterwards (pixel by pixel or
// with a painter), or a copy of it drawn on while the first stays, must be
// read as it is now.
TEST(FastImaging, MasksAreReadAsTheyAreNowAfterBeingDrawnOn) {
  std::mt19937 rng(11);
  const Surface src = RandomSurface(rng, 13, 9, kMagenta, 4);
  Surface mask = RandomSurface(rng, 13, 9, kBlack, 0, true);
  const Surface scene = RandomSurface(rng, 24, 20, kBlack, 0);
  auto same = [&](const Surface& m, const char* what) {
    Surface a = scene, b = scene;
    a.img = scene.img.copy(), b.img = scene.img.copy();
    FastMask(a, 5, 4, 13, 9, src, 0, 0, m, 0, 0);
    reference::FastMask(b, 5, 4, 13, 9, src, 0, 0, m, 0, 0);
    AlphaMask(a, 8, 9, 13, 9, src, 0, 0, m, 0, 0);
    reference::AlphaMask(b, 8, 9, 13, 9, src, 0, 0, m, 0, 0);
    EXPECT_EQ(a.img, b.img) << what;
  };
  same(mask, "first use");
  auto* row = reinterpret_cast<QRgb*>(mask.img.scanLine(4));
  for (int x = 0; x < 13; ++x) row[x] = x % 3 ? qRgb(0, 0, 0) : qRgb(255, 255, 255 - x);
  same(mask, "after its pixels were written");
  {
    QPainter p(&mask.img);
    p.fillRect(2, 1, 6, 3, Qt::black);
    p.fillRect(9, 5, 3, 4, Qt::white);
    p.fillRect(0, 7, 8, 2, QColor(90, 120, 150));
  }
  same(mask, "after a painter drew on it");
  Surface copy = mask;
  {
    QPainter p(&copy.img);
    p.fillRect(0, 0, 13, 9, Qt::black);
    p.fillRect(4, 2, 2, 2, Qt::white);
  }
  same(copy, "a copy drawn on");
  same(mask, "the mask it was copied from");
  mask = RandomSurface(rng, 13, 9, kBlack, 0, true);
  same(mask, "another mask in its place");
}

// Lines of text are laid out once and their glyphs drawn from then on: the
// same pixels as drawing the text, in every size, weight and colour, and
// where the line is cut by an edge; the next line starts where it would.
TEST(FastImaging, PrintedLinesAreThePixelsOfTheTextDrawn) {
  std::mt19937 rng(5);
  const char* lines[] = {"Smoooooke on the waaaater!", "+Fridge Bonus!", "$ 830", "Wjq, gy... ?!", "", "I'm OK"};
  for (const float points : {8.0f, 10.0f, 12.0f, 16.0f})
    for (const bool bold : {false, true})
      for (const char* text : lines)
        for (int twice = 0; twice < 2; ++twice) {  // laid out afresh, then as kept
          Surface a = RandomSurface(rng, 90, 40, kBlack, 0), b = a;
          a.img = a.img.copy(), b.img = b.img.copy();
          for (Surface* s : {&a, &b}) {
            s->fontPoints = points, s->fontBold = bold;
            s->foreColour = Rgb(static_cast<int>(rng() % 256), 200, 40);
            s->textX = static_cast<int>(rng() % 30) - 15;
            s->textY = static_cast<int>(rng() % 30) - 10;
          }
          b.foreColour = a.foreColour, b.textX = a.textX, b.textY = a.textY;
          Print(a, text);
          reference::Print(b, text);
          ASSERT_EQ(a.img, b.img) << text << " at " << points << " points" << (bold ? " bold" : "");
          ASSERT_EQ(a.textY, b.textY);
          ASSERT_EQ(a.textX, 0);
        }
}

TEST(FastImaging, BlendArithmeticMatchesForEveryChannelPair) {
  // Every source and scene channel value side by side.
  Surface src = MakeSurface(256, 256, kBlack), scene = MakeSurface(256, 256, kBlack);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      SetPixel(src, x, y, Rgb(x, y, 255 - x));
      SetPixel(scene, x, y, Rgb(y, x, x ^ y));
    }
  // The ends and the middle, where a carry between the two channels
  // sharing a word would show first, and a spread in between.
  for (int a : {0, 1, 2, 3, 64, 85, 127, 128, 129, 170, 200, 252, 253, 254, 255}) {
    Surface fast = scene, plain = scene;
    fast.img = scene.img.copy(), plain.img = scene.img.copy();
    AlphaBlend(fast, 0, 0, 256, 256, src, 0, 0, static_cast<uint8_t>(a), kMagenta, false);
    reference::AlphaBlend(plain, 0, 0, 256, 256, src, 0, 0, static_cast<uint8_t>(a), kMagenta, false);
    ASSERT_EQ(fast.img, plain.img) << "opacity " << a;
  }
}

TEST(FastImaging, TurnedPicturesMatchThePlainTurnAtAnyAngleAndPlace) {
  std::mt19937 rng(11);
  const double angles[] = {0, 90, -90, 180, 45, -30, 7.5, 359.9, 1e-13, 89.999999};
  std::uniform_int_distribution<int> size(1, 20), centre(-12, 36), off(-3, 6);
  for (int n = 0; n < 400; ++n) {
    const int32_t key = n % 2 ? kMagenta : kPureBlue;
    const Surface src = RandomSurface(rng, 14, 18, key, 3);
    const Surface scene = RandomSurface(rng, 24, 20, kBlack, 0);
    const double angle = n < 40 ? angles[n % 10] : std::uniform_real_distribution<double>(-360, 360)(rng);
    const int w = size(rng), h = size(rng), cx = centre(rng), cy = centre(rng), sx = off(rng), sy = off(rng);
    for (const bool smooth : {false, true}) {
      Surface a = scene, b = scene;
      a.img = scene.img.copy(), b.img = scene.img.copy();
      Rotate(a, cx, cy, w, h, src, sx, sy, angle, key, smooth);
      reference::Rotate(b, cx, cy, w, h, src, sx, sy, angle, key, smooth);
      ASSERT_EQ(a.img, b.img) << "case " << n << " angle " << angle << " smooth " << smooth << " " << w << "x" << h
                              << " at " << cx << "," << cy << " from " << sx << "," << sy;
    }
  }
}

TEST(FastImaging, ClearPutsBackThePictureAfterAnyMixOfDrawing) {
  std::mt19937 rng(3);
  Surface scene = RandomSurface(rng, 40, 30, kBlack, 0);
  const Surface src = RandomSurface(rng, 13, 9, kMagenta, 4);
  const Surface mask = RandomSurface(rng, 13, 9, kBlack, 0, true);
  std::uniform_int_distribution<int> pos(-10, 45), op(0, 10);
  scene.foreColour = kWhite;
  for (int frame = 0; frame < 300; ++frame) {
    Clear(scene);
    ASSERT_EQ(scene.img, scene.picture) << "frame " << frame;
    for (int n = 0; n < 1 + frame % 4; ++n) {
      const int x = pos(rng), y = pos(rng), x2 = pos(rng), y2 = pos(rng);
      switch (op(rng)) {
        case 0: FastMask(scene, x, y, 13, 9, src, 0, 0, mask, 0, 0); break;
        case 1: AlphaBlend(scene, x, y, 13, 9, src, 0, 0, 100, kMagenta, true); break;
        case 2: AlphaMask(scene, x, y, 13, 9, src, 0, 0, mask, 0, 0); break;
        case 3: BitBlt(scene, x, y, 13, 9, src, 0, 0); break;
        case 4: Rotate(scene, x, y, 13, 9, src, 0, 0, x2 * 7.0, kMagenta, frame % 2 == 0); break;
        case 5: SetPixel(scene, x, y, Rgb(1, 2, 3)); break;
        case 6: Line(scene, x, y, x2, y2); break;
        case 7: Ellipse(scene, x, y, x + std::abs(x2) % 12, y + std::abs(y2) % 12); break;
        case 8:
          scene.fontPoints = static_cast<float>(4 + frame % 30);
          DrawTextCentred(scene, "MANY! gjq", x, y, x + std::abs(x2) % 30, y + std::abs(y2) % 30);
          break;
        case 9:
          scene.fontPoints = static_cast<float>(4 + frame % 30), scene.fontBold = frame % 3 == 0;
          scene.textX = x, scene.textY = y;
          Print(scene, "+Fridge Bonus! Wjq");
          break;
        default: {
          // Drawn on behind the drawing calls' back: a copy of the surface,
          // then a replaced image.
          Surface copy = scene;
          SetPixel(copy, 5, 5, Rgb(255, 0, 0));
          scene.img = copy.img.copy();
          SetPixel(scene, 39, 29, Rgb(0, 255, 0));
          break;
        }
      }
    }
  }
}

TEST(FastImaging, LayerOverThePictureMatchesTheBlendFrameAfterFrame) {
  for (const bool eight : {true, false}) {
    SCOPED_TRACE(eight ? "eight pixels at once where the processor can" : "four at once");
    const PixelsAtOnce use(eight);
    std::mt19937 rng(5);
    Surface scene = RandomSurface(rng, 40, 30, kBlack, 0);
    const Surface src = RandomSurface(rng, 13, 9, kMagenta, 4);
    const Surface layer = RandomSurface(rng, 30, 12, kBlack, 0);
    Surface mask = RandomSurface(rng, 30, 12, kBlack, 0, true);
    Surface plain = scene;
    LayerCache cache;
    std::uniform_int_distribution<int> pos(-10, 45);
    for (int frame = 0; frame < 200; ++frame) {
      // A new picture under the layer, later a new mask: the kept outcome is stale.
      if (frame == 120) scene.picture = plain.picture = RandomSurface(rng, 40, 30, kBlack, 0).img;
      if (frame == 135) mask = RandomSurface(rng, 30, 12, kBlack, 0, true);
      Clear(scene);
      plain.img = plain.picture.copy();                   // the whole picture back, the plain way
      if (frame % 50 == 7) scene.img = scene.img.copy();  // drawn on out of sight: no spans to go by
      for (int n = 0; n < frame % 3; ++n) {
        const int x = pos(rng), y = pos(rng);
        FastMask(scene, x, y, 13, 9, src, 0, 0, src, 0, 0);
        FastMask(plain, x, y, 13, 9, src, 0, 0, src, 0, 0);
      }
      // The layer's place moves now and then, partly off the scene.
      const int lx = frame < 60 ? 4 : frame < 90 ? -6 : 15, ly = frame < 150 ? 10 : 22;
      AlphaMaskOverPicture(scene, lx, ly, 30, 12, layer, 0, 0, mask, 0, 0, cache);
      reference::AlphaMask(plain, lx, ly, 30, 12, layer, 0, 0, mask, 0, 0);
      ASSERT_EQ(scene.img, plain.img) << "frame " << frame;
    }
  }
}

}  // namespace
}  // namespace tw
