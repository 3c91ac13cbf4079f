// The imaging layer on tiny pictures.
#include "render/imaging.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

// Rgb puts red in the low byte, green in the next and blue above them, so Rgb(1, 2, 3) is 1 + 512
// + 196608 = 197121, as the first test checks.
const int32_t kRed = Rgb(255, 0, 0);
const int32_t kGreen = Rgb(0, 255, 0);

TEST(Imaging, PixelsReadBackAndOutsideIsMinusOne) {
  Surface s = MakeSurface(3, 2, kBlack);
  SetPixel(s, 2, 1, Rgb(1, 2, 3));
  EXPECT_EQ(PixelAt(s, 2, 1), 1 + 2 * 256 + 3 * 65536);
  EXPECT_EQ(PixelAt(s, 0, 0), 0);
  // Each side is tried just past the edge. The -1 they return can never be a colour, because Rgb
  // fills only the three low bytes.
  for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}}) EXPECT_EQ(PixelAt(s, x, y), -1);
  SetPixel(s, 5, 5, kRed);  // outside: ignored
}

TEST(Imaging, MaskFromKeyAndMaskedCopy) {
  Surface src = MakeSurface(2, 2, kMagenta);
  SetPixel(src, 1, 0, kRed);
  SetPixel(src, 0, 1, kGreen);
  Surface mask, data;
  CreateFastMask(mask, src, kMagenta);
  CreateFastData(data, src, kMagenta);
  // The mask is black where the source holds the key and white everywhere else.
  EXPECT_EQ(PixelAt(mask, 0, 0), kBlack);
  EXPECT_EQ(PixelAt(mask, 1, 0), kWhite);

  Surface dst = MakeSurface(4, 4, Rgb(9, 9, 9));
  // Partly off the left edge: only the visible column lands.
  FastMask(dst, -1, 1, 2, 2, data, 0, 0, mask, 0, 0);
  // The copy starts at x = -1, so source column 1 (red at row 0) lands on x = 0, y = 1, and source
  // column 0 is clipped away.
  EXPECT_EQ(PixelAt(dst, 0, 1), kRed);
  EXPECT_EQ(PixelAt(dst, 0, 2), Rgb(9, 9, 9));  // the key pixel left the scene alone
  // Laid at (2, 2): source (0, 0) is the key and leaves (2, 2) alone, (1, 0) red goes to (3, 2),
  // and (0, 1) green goes to (2, 3).
  FastMask(dst, 2, 2, 2, 2, data, 0, 0, mask, 0, 0);
  EXPECT_EQ(PixelAt(dst, 2, 2), Rgb(9, 9, 9));
  EXPECT_EQ(PixelAt(dst, 3, 2), kRed);
  EXPECT_EQ(PixelAt(dst, 2, 3), kGreen);
}

TEST(Imaging, AlphaBlendFollowsTheFormulaAndSkipsTheKey) {
  Surface src = MakeSurface(2, 1, Rgb(200, 0, 255));
  SetPixel(src, 1, 0, kMagenta);
  struct Case {
    uint8_t alpha;
    bool useKey;
    int32_t left, right;
  };
  // (src * a + dst * (255 - a)) / 255, whole numbers.
  const Case cases[] = {
      {255, true, Rgb(200, 0, 255), Rgb(100, 100, 100)},
      {0, true, Rgb(100, 100, 100), Rgb(100, 100, 100)},
      {128, true, Rgb(150, 49, 177), Rgb(100, 100, 100)},
      {50, false, Rgb(119, 80, 130), Rgb(130, 80, 130)},
  };
  for (const Case& c : cases) {
    Surface dst = MakeSurface(2, 1, Rgb(100, 100, 100));
    // Division truncates. At alpha 128, green is (0 * 128 + 100 * 127) / 255 = 49.8, which becomes
    // 49. With useKey false, the key pixel is blended like any other.
    AlphaBlend(dst, 0, 0, 2, 1, src, 0, 0, c.alpha, kMagenta, c.useKey);
    EXPECT_EQ(PixelAt(dst, 0, 0), c.left) << int(c.alpha);
    EXPECT_EQ(PixelAt(dst, 1, 0), c.right) << int(c.alpha);
  }
}

TEST(Imaging, AlphaMaskUsesTheMaskBrightness) {
  Surface src = MakeSurface(3, 1, kWhite);
  Surface mask = MakeSurface(3, 1, kBlack);
  SetPixel(mask, 1, 0, Rgb(51, 51, 51));
  SetPixel(mask, 2, 0, kWhite);
  Surface dst = MakeSurface(3, 1, kBlack);
  // The mask's brightness acts as the opacity, so white over black through a mask of 51 gives 51.
  AlphaMask(dst, 0, 0, 3, 1, src, 0, 0, mask, 0, 0);
  EXPECT_EQ(PixelAt(dst, 0, 0), kBlack);
  EXPECT_EQ(PixelAt(dst, 1, 0), Rgb(51, 51, 51));
  EXPECT_EQ(PixelAt(dst, 2, 0), kWhite);
}

TEST(Imaging, RotationTurnsClockwiseAboutTheCentreAndSkipsTheKey) {
  // A 4 x 8 picture: key everywhere but a red bottom row and a green top row.
  Surface src = MakeSurface(4, 8, kPureBlue);
  for (int x = 0; x < 4; ++x) {
    SetPixel(src, x, 7, kRed);
    SetPixel(src, x, 0, kGreen);
  }
  // Both the plain and the smooth rotation must put the rows on exactly the same pixels.
  for (bool smooth : {false, true}) {
    Surface dst = MakeSurface(20, 20, kBlack);
    Rotate(dst, 10, 10, 4, 8, src, 0, 0, 0, kPureBlue, smooth);
    EXPECT_EQ(PixelAt(dst, 9, 13), kRed);    // bottom row at cy + h/2 - 1
    EXPECT_EQ(PixelAt(dst, 9, 6), kGreen);   // top row at cy - h/2
    EXPECT_EQ(PixelAt(dst, 9, 10), kBlack);  // the key left the scene alone

    // A quarter turn clockwise: the bottom swings to the left of the centre.
    dst = MakeSurface(20, 20, kBlack);
    // After the turn, the 8-pixel height lies across. The bottom row moves to x = 10 - 4 = 6 and
    // the top row to x = 10 + 4 - 1 = 13.
    Rotate(dst, 10, 10, 4, 8, src, 0, 0, 90, kPureBlue, smooth);
    EXPECT_EQ(PixelAt(dst, 6, 10), kRed) << smooth;
    EXPECT_EQ(PixelAt(dst, 13, 10), kGreen) << smooth;
    EXPECT_EQ(PixelAt(dst, 10, 10), kBlack) << smooth;
  }
}

TEST(Imaging, OpaqueCopyClipsAtTheEdges) {
  Surface src = MakeSurface(3, 3, kRed);
  Surface dst = MakeSurface(4, 4, kBlack);
  // Only a 2 x 2 corner of the 3 x 3 source fits inside the 4 x 4 destination. The rest is
  // dropped.
  BitBlt(dst, 2, 2, 3, 3, src, 0, 0);
  EXPECT_EQ(PixelAt(dst, 1, 1), kBlack);
  EXPECT_EQ(PixelAt(dst, 2, 2), kRed);
  EXPECT_EQ(PixelAt(dst, 3, 3), kRed);
}

TEST(Imaging, LinesEllipsesAndTextUseTheForegroundColour) {
  Surface s = MakeSurface(40, 40, kBlack);
  s.foreColour = kWhite;
  Line(s, 2, 5, 10, 5);
  EXPECT_EQ(PixelAt(s, 2, 5), kWhite);
  EXPECT_EQ(PixelAt(s, 9, 5), kWhite);
  EXPECT_EQ(PixelAt(s, 10, 5), kBlack);  // the end point is left out

  // The centre stays black, so only the outline is drawn.
  Ellipse(s, 10, 10, 30, 30);
  EXPECT_EQ(PixelAt(s, 20, 20), kBlack);  // unfilled
  int lit = 0;
  // A lit pixel on row 10 or row 11 both count, so the outline's top edge may fall on either row.
  for (int x = 10; x < 30; ++x) lit += PixelAt(s, x, 10) == kWhite || PixelAt(s, x, 11) == kWhite;
  EXPECT_GT(lit, 0);

  Surface t = MakeSurface(100, 40, kBlack);
  t.foreColour = kRed;
  t.fontPoints = 12;
  DrawTextCentred(t, "MANY!", 20, 0, 80, 40);
  int red = 0, outside = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x) {
      const int32_t p = PixelAt(t, x, y);
      if (p == kBlack) continue;
      // Any non-black pixel left of x = 20 or from x = 80 on counts as outside. Only exact red is
      // counted as red.
      if (x < 20 || x >= 80) ++outside;
      if (p == kRed) ++red;
    }
  EXPECT_GT(red, 10);
  EXPECT_EQ(outside, 0);

  Clear(t);
  EXPECT_EQ(PixelAt(t, 50, 20), kBlack);
  t.textX = 5, t.textY = 5;
  Print(t, "x");
  // Print moves the text position to the start of the next line: x goes back to 0 and y moves
  // down.
  EXPECT_EQ(t.textX, 0);
  EXPECT_GT(t.textY, 5);
}

}  // namespace
}  // namespace tw
