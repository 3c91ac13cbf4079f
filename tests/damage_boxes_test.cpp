// A frame's repainted boxes joined into fewer: nothing that changed is left out.
#include "render/damage_boxes.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <random>

namespace tw {
namespace {

// Paints every box white on a black 640×512 picture. QPainter clips anything outside, so a box
// that sticks off screen counts only for its visible part.
QImage Covered(const std::vector<QRect>& boxes) {
  QImage img(640, 512, QImage::Format_Grayscale8);
  img.fill(0);
  QPainter p(&img);
  for (const QRect& b : boxes) p.fillRect(b, Qt::white);
  return img;
}

// Counts the painted pixels, which is the screen area a box list covers, with overlaps counted
// once.
int64_t Pixels(const QImage& img) {
  int64_t n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.constScanLine(y)[x] != 0;
  return n;
}

// Seed 3 makes the 60 cases repeatable. Case n has 1 + n % 12 shapes, each cut into one-pixel rows
// jittered by up to 6 pixels and then shuffled, so no input order helps the joining.
TEST(FewerBoxes, EveryChangedPixelIsStillRepaintedAndLittleMore) {
  std::mt19937 rng(3);
  for (int n = 0; n < 60; ++n) {
    // Creatures' outlines row by row, as a frame's damage comes, in any order.
    std::vector<QRect> rows;
    std::uniform_int_distribution<int> x(-20, 640), y(-10, 500), size(4, 70), jitter(-6, 6);
    for (int shape = 0; shape < 1 + n % 12; ++shape) {
      const int left = x(rng), top = y(rng), w = size(rng), h = size(rng);
      // std::max keeps every row at least one pixel wide, even after a negative jitter.
      for (int r = 0; r < h; ++r) rows.emplace_back(left + jitter(rng), top + r, std::max(1, w + jitter(rng)), 1);
    }
    std::shuffle(rows.begin(), rows.end(), rng);
    const std::vector<QRect> fewer = FewerBoxes(rows);
    const QImage before = Covered(rows), after = Covered(fewer);
    for (int yy = 0; yy < before.height(); ++yy)
      for (int xx = 0; xx < before.width(); ++xx) {
        if (before.constScanLine(yy)[xx]) {
          ASSERT_TRUE(after.constScanLine(yy)[xx]) << xx << "," << yy << " case " << n;
        }
      }
    EXPECT_LE(fewer.size(), rows.size());
    // Joining may cover extra pixels, but at most twice the original area plus 256 for each box
    // returned.
    EXPECT_LE(Pixels(after), Pixels(before) * 2 + 256 * static_cast<int64_t>(fewer.size())) << "case " << n;
  }
}

TEST(FewerBoxes, JoinsNeighboursOnlyWhereLittleIsAdded) {
  struct Case {
    const char* what;
    std::vector<QRect> boxes;
    size_t expected;
  };
  const Case cases[] = {
      {"nothing", {}, 0},
      {"empty boxes go", {QRect(5, 5, 0, 3), QRect(9, 9, 4, 0)}, 0},
      {"one", {QRect(10, 10, 30, 1)}, 1},
      {"a sprite's rows, one below the other", {QRect(10, 10, 30, 1), QRect(8, 11, 34, 1), QRect(9, 12, 33, 1)}, 1},
      {"far apart", {QRect(0, 0, 20, 20), QRect(600, 480, 20, 20)}, 2},
      {"a tall thin box and a wide flat one", {QRect(0, 0, 4, 300), QRect(0, 400, 600, 4)}, 2},
  };
  // Empty boxes are dropped and stacked sprite rows become one box. Two far boxes, or a tall thin
  // one and a wide flat one, stay apart because joining them would add much area.
  for (const Case& c : cases) EXPECT_EQ(FewerBoxes(c.boxes).size(), c.expected) << c.what;
}

}  // namespace
}  // namespace tw
