// The play field drawn again at the screen's pixels, from the same calls.
#include "render/hires_field.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/fixture.h"

namespace tw {

namespace {

// The largest mean difference (0..255 per channel) over any 16 x 16 block,
// after shrinking the large field to the back buffer's size.
double WorstBlock(const QImage& large, const QImage& field) {
  const QImage small =
      large.scaled(field.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
  const QImage plain = field.convertToFormat(QImage::Format_RGB32);
  double worst = 0;
  for (int by = 0; by < field.height(); by += 16)
    for (int bx = 0; bx < field.width(); bx += 16) {
      double sum = 0;
      for (int y = by; y < by + 16; ++y)
        for (int x = bx; x < bx + 16; ++x) {
          const QRgb a = small.pixel(x, y), b = plain.pixel(x, y);
          sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
      worst = std::max(worst, sum / (16 * 16 * 3));
    }
  return worst;
}

}  // namespace

// A trip with everything the field can show at once: creatures, the seabed,
// the rope out, bubbles, a blast, a catch message, the fish talking and the
// fog of the deep.
class HiResFieldTest : public GameTest {
 protected:
  void SetUp() override {
    NewGame();
    PastBanner();
    Frames(40);
    st().inventory[kRadar].count = 0;
    st().blastTime = 12;
    st().blastX = 300;
    st().blastY = 250;
    st().harpoonAngle = 35;
    st().cashMessageTime = 81;
    st().cashMessageText = "Tuna";
    st().landedCash = 40;
  }
  Surfaces& g() { return game().surfaces(); }
};

TEST_F(HiResFieldTest, LargeFieldShrunkBackIsTheBackBufferAtEveryScale) {
  HiResField large(g());
  for (const double scale : {1.5, 2.0, 3.0}) {
    SCOPED_TRACE(scale);
    large.SetScale(scale);
    for (int i = 0; i < 3; ++i) game().RenderFrame();
    ASSERT_EQ(large.Field().width(), static_cast<int>(std::ceil(640 * scale)));
    ASSERT_EQ(large.Field().height(), static_cast<int>(std::ceil(512 * scale)));
    // Edges and small features differ (smooth vectors against hard 1x
    // edges, text hinted at another size: up to about 26 here); a picture
    // two pixels out of place (about 78) or a harpoon turned the wrong way
    // (about 47) differs far more. (The back buffer is drawn when the field
    // is back at 1x.)
    const QImage field = large.Field().copy();
    large.SetScale(1);
    EXPECT_LT(WorstBlock(field, g().bbuffer.img), 36.0);
  }
}

// Sheets hold their frames side by side; at 3.875x a frame's edge falls
// inside a device pixel that the frame next to it shares. The waves' frames
// are stacked: the row above a frame's top is another frame's water, and
// must not show as a line along the top of the waves.
TEST_F(HiResFieldTest, AFrameOfASheetShowsNothingOfTheFrameBesideIt) {
  HiResField large(g());
  const double scale = 3.875;
  large.SetScale(scale);
  const int top = static_cast<int>(std::nearbyint(118 * scale));  // the waves' first row on the field
  for (int frame = 0; frame <= 8; ++frame) {
    SCOPED_TRACE(frame);
    st().waveFrame = static_cast<int16_t>(frame);
    game().RenderFrame();
    const QImage& field = large.Field();
    // Along the waves' top, the sky goes on from the row above except where a
    // crest reaches up: a stripe of water would change nearly every column.
    int changed = 0;
    for (int x = 0; x < field.width(); ++x) {
      const QRgb a = field.pixel(x, top - 1), b = field.pixel(x, top);
      changed += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 90;
    }
    EXPECT_LT(changed, field.width() / 4);
  }
}

// The same trip on a game of its own, played a frame at a time.
class SameTrip : public HiResFieldTest {
 public:
  SameTrip() { SetUp(); }
  void TestBody() override {}
  Surfaces& Drawn() { return g(); }
  void Frame(int i) {
    harness().SetKey(Key::Space, i == 3);
    harness().SetKey(Key::Z, i > 5);
    Frames(1);
  }
};

// While the field is drawn large nobody sees the back buffer, so the game's
// calls leave it alone; back at 1x it is the frame the game drew last, pixel
// for pixel (against the same trip drawn at 1x throughout), with the text
// state the game left.
TEST(HiResFieldBackBuffer, WhileLargeItWaitsAndComesBackAsDrawn) {
  SameTrip plain, zoomed;
  std::vector<QImage> shown;
  for (int i = 0; i < 10; ++i) {
    plain.Frame(i);
    shown.push_back(plain.Drawn().bbuffer.img.copy());
  }
  HiResField large(zoomed.Drawn());
  const Surface& buffer = zoomed.Drawn().bbuffer;
  int i = 0;
  zoomed.Frame(i++);
  for (const double scale : {2.0, 3.875}) {
    SCOPED_TRACE(scale);
    large.SetScale(scale);
    const QImage before = buffer.img.copy();
    for (int k = 0; k < 4; ++k) zoomed.Frame(i++);
    EXPECT_EQ(buffer.img, before) << "drawn on while large";
    EXPECT_EQ(large.DrawnAt1x(), shown[static_cast<size_t>(i - 1)]) << "frame " << i - 1;
    zoomed.Drawn().bbuffer.textX = 17;
    large.SetScale(1);
    EXPECT_EQ(buffer.img, shown[static_cast<size_t>(i - 1)]) << "frame " << i - 1;
    EXPECT_EQ(buffer.textX, 17);
  }
}

TEST_F(HiResFieldTest, NewScaleRedrawsTheFrameOnScreenEvenWhenNothingMoves) {
  const GameState start = st();
  HiResField large(g());
  large.SetScale(2);
  for (int i = 0; i < 5; ++i) game().RenderFrame();
  const QImage live = large.Field().copy();

  // The same frames drawn at 1x, then the zoom: the catch message's words
  // were written several frames back and must still be there.
  st() = start;
  large.SetScale(1);
  for (int i = 0; i < 5; ++i) game().RenderFrame();
  EXPECT_TRUE(large.Field().isNull()) << "nothing is drawn twice at 1x";
  large.SetScale(2);
  EXPECT_EQ(large.Field(), live);
}

// A window asks for a new scale and goes on showing frames while the
// pictures are drawn: until they are taken up the field shows a whole frame
// as it drew them before (the live back buffer, or the field at the old
// scale), and once taken up it is the frame drawn afresh at the last scale
// asked for, pixel for pixel as SetScale draws it (which makes nothing
// ahead: what the window's way makes on other threads it makes as the field
// needs it). Frames go by meanwhile.
TEST_F(HiResFieldTest, AScaleAskedForComesWholeAndEndsAtTheLastAsked) {
  struct Case {
    double from;
    std::vector<double> asked;
  };
  const Case cases[] = {
      {1, {3.875}},     // into full screen
      {3.875, {3}},     // and out of it
      {1, {2, 3}},      // a second zoom step before the first is drawn
      {2, {3.875, 2}},  // and back to the scale on show
      {2, {3, 1}},      // and back to 1x
  };
  HiResField large(g());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " to " << c.asked.back());
    large.SetScale(c.from);
    Frames(1);
    const QImage before = large.Shown().copy();
    for (const double scale : c.asked) large.AskScale(scale);
    const double wanted = c.asked.back();
    if (wanted == c.from || wanted == 1) {
      EXPECT_FALSE(large.ScalePending());
      EXPECT_EQ(large.Scale(), wanted);
      if (wanted == 1) {
        EXPECT_FALSE(g().bbuffer.watchedOnly);
      } else {
        EXPECT_EQ(large.Shown(), before);
      }
      continue;
    }
    ASSERT_TRUE(large.ScalePending());
    EXPECT_EQ(large.Scale(), c.from);
    EXPECT_EQ(large.Shown(), before) << "the frame on show, whole";
    // The game draws on; the field it shows goes on with it.
    harness().SetKey(Key::Z, true);
    Frames(3);
    harness().SetKey(Key::Z, false);
    EXPECT_EQ(large.Shown().size(), before.size());
    EXPECT_NE(large.Shown(), before) << "the frames go by";
    if (c.from == 1) {
      EXPECT_FALSE(g().bbuffer.watchedOnly) << "the back buffer is drawn until the field is large";
    }
    // The pictures drawn but not yet taken up, then taken up.
    large.WaitForPictures();
    EXPECT_EQ(large.Scale(), c.from);
    ASSERT_TRUE(large.Poll());
    EXPECT_FALSE(large.ScalePending());
    EXPECT_EQ(large.Scale(), wanted);
    const QImage got = large.Shown().copy();
    ASSERT_EQ(got.width(), static_cast<int>(std::ceil(640 * wanted)));
    large.SetScale(1);
    large.SetScale(wanted);
    EXPECT_EQ(got, large.Field()) << "as drawn at that scale from the start";
  }
  // Left with scales asked for and not drawn, the field goes at once.
  large.AskScale(2);
  large.AskScale(3);
  large.AskScale(4);
}

// Each frame the field is drawn again only where its calls changed (cut to
// those places) and keeps the fog over the untouched sea: after frames of a
// moving boat, a flying harpoon and swimming creatures, shown one by one as
// the window shows them (with one that went by unshown), the field must be
// exactly what drawing the same frame afresh gives.
TEST_F(HiResFieldTest, FrameAfterFrameIsTheFrameDrawnAfresh) {
  HiResField large(g());
  for (const double scale : {1.5, 2.0, 3.875}) {
    SCOPED_TRACE(scale);
    large.SetScale(scale);
    for (int i = 1; i <= 24; ++i) {
      harness().SetKey(Key::Space, i % 12 == 1);
      harness().SetKey(Key::Z, i < 10);
      Frames(1);
      if (i != 5) large.Damage();
      if (i % 12 != 0) continue;
      const QImage live = large.Field().copy();
      large.SetScale(1);
      large.SetScale(scale);
      ASSERT_EQ(large.Field(), live) << "frame " << i;
    }
  }
}

// Words are drawn again wherever they were or are: centred in a box, cut
// to a box narrower than they are, changed where they stand, and printed, with a picture copied
// across the printed lines.
TEST_F(HiResFieldTest, WordsThatMoveLeaveNothingBehind) {
  HiResField large(g());
  for (const double scale : {2.0, 3.875}) {
    SCOPED_TRACE(scale);
    large.SetScale(scale);
    for (int x = 100; x < 140; x += 7) {
      Clear(g().bbuffer);
      g().bbuffer.foreColour = kWhite;
      DrawTextCentred(g().bbuffer, "TARGET MONEY : $120", x, 200, x + 300, 230);
      DrawTextCentred(g().bbuffer, "TRIP 1", 2 * x, 150, 2 * x + 20, 170);
      DrawTextCentred(g().bbuffer, "$" + std::to_string(x), 400, 100, 500, 120);  // other words in place
      g().bbuffer.textX = 300 - x;
      g().bbuffer.textY = 300;
      Print(g().bbuffer, "I'm almost home!");
      Print(g().bbuffer, "Smoooooke on the waaaater!");
      FastMask(g().bbuffer, 0, 290 + x / 7, 640, 28, g().waves, 0, 0, g().wavemask, 0, 0);
      large.Damage();
    }
    const QImage live = large.Field().copy();
    large.SetScale(1);
    large.SetScale(scale);
    ASSERT_EQ(large.Field(), live);
  }
}

// The field is drawn when it is asked for, but a copy of the player's
// surface shows it as it was at the copy, not as drawn on after.
TEST_F(HiResFieldTest, ACopyOfThePlayerShowsThemAsTheyWereThen) {
  HiResField large(g());
  large.SetScale(2);
  auto frame = [this, &large](bool drawnOnAfter) {
    Clear(g().bbuffer);
    Clear(g().nik);
    g().nik.foreColour = kWhite;
    Line(g().nik, 2, 2, 30, 30);
    BitBlt(g().bbuffer, 100, 100, g().nik.Width(), g().nik.Height(), g().nik, 0, 0);
    if (drawnOnAfter) Line(g().nik, 30, 2, 2, 30);
    return large.Field().copy();
  };
  const QImage plain = frame(false);
  EXPECT_EQ(frame(true), plain);
  EXPECT_EQ(frame(false), plain);
}

// Outside the boxes the window repaints, two frames in a row are alike.
TEST_F(HiResFieldTest, EveryChangedPixelIsInTheDamage) {
  HiResField large(g());
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    harness().SetKey(Key::X, i < 6);
    const QImage before = g().bbuffer.img.copy();
    Frames(1);
    const std::vector<QRect> damage = large.Damage();
    ASSERT_LT(damage.size(), 512u) << "rows with the same stretch make one box";
    QImage outside = g().bbuffer.img.copy(), was = before;
    for (QImage* img : {&outside, &was}) {
      QPainter p(img);
      for (const QRect& box : damage) p.fillRect(box, Qt::black);
    }
    EXPECT_EQ(outside, was);
    EXPECT_NE(outside, g().bbuffer.img) << "some of the frame changed";
  }
}

TEST_F(HiResFieldTest, OnlyWhatChangedIsDamagedAndAMissedFrameDamagesAll) {
  HiResField large(g());
  const std::vector<QRect> whole = {QRect(0, 0, 640, 512)};
  Frames(1);
  EXPECT_EQ(large.Damage(), whole) << "nothing shown yet";
  Frames(1);
  const std::vector<QRect> next = large.Damage();
  int64_t area = 0;
  for (const QRect& box : next) area += int64_t{box.width()} * box.height();
  // The sea and the sky behind what moves come out as they were.
  EXPECT_GT(area, 0);
  EXPECT_LT(area, 640 * 512 / 4);
  Frames(2);
  EXPECT_EQ(large.Damage(), whole) << "a frame went by unshown";
  // Larger, the field is finer than the back buffer: outside the damage it
  // comes out as the frame before, even where smooth edges and the rope's
  // shading move while the back buffer's pixels stay.
  for (const double scale : {2.0, 3.875}) {
    SCOPED_TRACE(scale);
    large.SetScale(scale);
    large.Damage();
    for (int i = 0; i < 16; ++i) {
      harness().SetKey(Key::Space, i == 0);
      harness().SetKey(Key::Z, i < 8);
      const QImage before = large.Field().copy();
      Frames(1);
      const std::vector<QRect> damage = large.Damage();
      QImage outside = large.Field().copy(), was = before;
      for (QImage* img : {&outside, &was}) {
        QPainter p(img);
        for (const QRect& box : damage)
          p.fillRect(
              QRectF(box.x() * scale, box.y() * scale, box.width() * scale, box.height() * scale).toAlignedRect(),
              Qt::black);
      }
      ASSERT_EQ(outside, was) << "frame " << i;
    }
  }
}

}  // namespace tw
