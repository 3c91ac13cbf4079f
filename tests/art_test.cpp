// The pictures as the game loads them: sizes, clean keys, every cell the
// game draws from filled, creatures that a harpoon can hit, and sheets and
// masks that line up.
#include <QFile>
#include <set>
#include <thread>

#include "tests/fixture.h"

namespace tw {
namespace {

bool NearKey(int32_t p, int32_t key) {
  const int r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
  const int kr = key & 0xFF, kg = (key >> 8) & 0xFF, kb = (key >> 16) & 0xFF;
  return p != key && std::abs(r - kr) < 60 && std::abs(g - kg) < 60 && std::abs(b - kb) < 60;
}

// Share of the pixels in a rectangle that are not the key colour.
double Coverage(const Surface& s, int x0, int y0, int w, int h, int32_t key = kMagenta) {
  int drawn = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) drawn += PixelAt(s, x, y) != key;
  return double(drawn) / (w * h);
}

class ArtTest : public GameTest {};

TEST_F(ArtTest, EveryPictureHasItsSizeAndKeyedOnesHaveNoFringe) {
  const auto list = PictureList();
  EXPECT_EQ(list.size(), 49u);
  for (const auto& entry : list) {
    Surface mask;
    const Surface s = RenderPicture(entry, ":/art", &LoadedSurfaces().pictures.at("shop"), &mask);
    EXPECT_EQ(s.Width(), entry.width) << entry.name;
    EXPECT_EQ(s.Height(), entry.height) << entry.name;
    for (const auto& f : entry.files) EXPECT_TRUE(QFile::exists(QString::fromStdString(":/art/" + f))) << f;
    if (entry.mode != "magenta" && entry.mode != "blue") continue;
    const int32_t key = entry.mode == "blue" ? kPureBlue : kMagenta;
    int fringe = 0;
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x) fringe += NearKey(PixelAt(s, x, y), key);
    EXPECT_EQ(fringe, 0) << entry.name << " has pixels close to its key colour";
  }
}

TEST(PictureLetteringTest, ComesOutTheSameAfterTheGameHasWrittenWords) {
  // The window draws the other windows' pictures at a new zoom on the
  // thread that writes the game's words; their lettering must come out as
  // on a thread that has drawn nothing.
  std::vector<PictureEntry> lettered;
  for (const PictureEntry& e : PictureList())
    if (e.name == "help" || e.name == "title" || e.name == "track0") lettered.push_back(e);
  ASSERT_EQ(lettered.size(), 3u);
  std::vector<QImage> fresh;
  std::thread([&] {
    for (const PictureEntry& e : lettered) fresh.push_back(RenderPicture(e, ":/art", nullptr).img);
  }).join();
  Surface field = MakeSurface(640, 512, kBlack);
  for (const float points : {12.0f, 15.75f, 37.5f}) {
    for (const bool bold : {false, true}) {
      field.fontPoints = points;
      field.fontBold = bold;
      Print(field, "Target : 1234 / 5678  About the Game");
    }
    for (size_t i = 0; i < lettered.size(); ++i)
      EXPECT_TRUE(RenderPicture(lettered[i], ":/art", nullptr).img == fresh[i])
          << lettered[i].name << " after " << points;
  }
}

TEST_F(ArtTest, EveryCellTheGameDrawsFromHoldsAPicture) {
  NewGame();
  const Surfaces& g = surfaces_;
  for (const Fish& f : st().species) {
    const int cw = st().cellWidth[f.sheet], ch = st().cellHeight[f.sheet];
    const Surface& sheet = g.sprites[static_cast<size_t>(f.sheet) * 2];
    std::set<int> cols{f.hookedCol};
    for (int c = 0; c < f.frameCount; ++c) cols.insert(f.cellCol + c);
    for (int c : cols) EXPECT_GT(Coverage(sheet, c * cw, f.cellRow * ch, cw, ch), 0.05) << f.name << " column " << c;
  }
  for (const SeabedItem& k : st().seabedKinds)
    EXPECT_GT(Coverage(g.sprites[0], k.cellCol * 64, k.cellRow * 64, 64, 64), 0.02) << k.name;
  for (int f = 0; f < 9; ++f) {
    EXPECT_GT(Coverage(g.sh, f * 96, 0, 96, 96), 0.1) << "clam frame " << f;
    EXPECT_GT(Coverage(g.shtop, f * 96, 0, 96, 96), 0.02) << "lid frame " << f;
    EXPECT_GT(Coverage(g.waves, 0, f * 28, 64, 28, kWhite), 0.1) << "wave " << f;
  }
  for (int f = 0; f < 4; ++f) EXPECT_GT(Coverage(g.engine, f * 25, 0, 25, 45), 0.1) << "engine " << f;
  for (int f = 0; f < 19; ++f) EXPECT_GT(Coverage(g.panel, f % 6 * 100, f / 6 * 100, 100, 100), 0.3) << "bubble " << f;
  for (const Surface* s : {&g.bomb[0], &g.bomb[1], &g.ex, &g.glit, &g.harhandl, &g.harhandl_elec})
    EXPECT_GT(Coverage(*s, 0, 0, s->Width(), s->Height()), 0.05);
  EXPECT_GT(Coverage(g.harp, 0, 39, 12, 39, kPureBlue), 0.05);
  EXPECT_EQ(Coverage(g.harp, 0, 0, 12, 30, kPureBlue), 0.0);  // the upper half stays empty
}

// A picture that reaches its cell's edge gets cut off there, and one that
// spills over shows up in the neighbouring cell (and in its hit tests).
TEST_F(ArtTest, EveryCellTheGameDrawsFromKeepsItsBorderClear) {
  NewGame();
  auto borderDrawn = [](const Surface& sheet, int x0, int y0, int w, int h) {
    int drawn = 0;
    for (int i = 0; i < w; ++i)
      drawn += (PixelAt(sheet, x0 + i, y0) != kMagenta) + (PixelAt(sheet, x0 + i, y0 + h - 1) != kMagenta);
    for (int j = 0; j < h; ++j)
      drawn += (PixelAt(sheet, x0, y0 + j) != kMagenta) + (PixelAt(sheet, x0 + w - 1, y0 + j) != kMagenta);
    return drawn;
  };
  for (const Fish& f : st().species) {
    const int cw = st().cellWidth[f.sheet], ch = st().cellHeight[f.sheet];
    std::set<int> cols{f.hookedCol};
    for (int c = 0; c < f.frameCount; ++c) cols.insert(f.cellCol + c);
    for (int c : cols)
      EXPECT_EQ(borderDrawn(surfaces_.sprites[static_cast<size_t>(f.sheet) * 2], c * cw, f.cellRow * ch, cw, ch), 0)
          << f.name << " column " << c;
  }
  for (const SeabedItem& k : st().seabedKinds)
    EXPECT_EQ(borderDrawn(surfaces_.sprites[0], k.cellCol * 64, k.cellRow * 64, 64, 64), 0) << k.name;
}

TEST_F(ArtTest, TheFirstSwimFrameFillsTheMiddleOfItsCell) {
  NewGame();
  for (const Fish& f : st().species) {
    const int cw = st().cellWidth[f.sheet], ch = st().cellHeight[f.sheet];
    const Surface& sheet = surfaces_.sprites[static_cast<size_t>(f.sheet) * 2];
    const double middle = Coverage(sheet, f.cellCol * cw + cw / 4, f.cellRow * ch + ch * 3 / 8, cw / 2, ch / 4);
    EXPECT_GT(middle, 0.5) << f.name;  // most of it
  }
}

TEST_F(ArtTest, MirroredSheetsAndMasksLineUp) {
  const Surfaces& g = surfaces_;
  for (int sheet : {0, 2}) {
    const Surface& a = g.sprites[sheet];
    const Surface& m = g.sprites[sheet + 1];
    ASSERT_EQ(a.Width(), m.Width());
    for (int y = 0; y < a.Height(); y += 3)
      for (int x = 0; x < a.Width(); ++x) {
        ASSERT_EQ(PixelAt(m, x, y), PixelAt(a, a.Width() - 1 - x, y)) << sheet << " at " << x << "," << y;
        ASSERT_EQ(PixelAt(g.spritemask[sheet + 1], x, y), PixelAt(g.spritemask[sheet], a.Width() - 1 - x, y));
        ASSERT_EQ(PixelAt(g.spritemask[sheet], x, y) == kWhite, PixelAt(a, x, y) != kMagenta);
      }
  }
  // The player's eyeballs lie inside his mask, where the pupils are drawn.
  for (int y = 24; y <= 32; ++y) {
    for (int x : {13, 18, 23, 25, 30, 35}) EXPECT_EQ(PixelAt(g.nikmask, x, y), kWhite) << x << "," << y;
  }
  // White pictures: their mask is white wherever they are not white.
  for (auto [pic, mask] : {std::pair{&g.bo, &g.bomask}, {&g.nik, &g.nikmask}, {&g.waves, &g.wavemask}})
    for (int y = 0; y < pic->Height(); ++y) {
      for (int x = 0; x < pic->Width(); ++x) {
        if (PixelAt(*pic, x, y) != kWhite) {
          ASSERT_EQ(PixelAt(*mask, x, y), kWhite);
        }
      }
    }
}

TEST_F(ArtTest, TheOpenClamLetsTheHarpoonReachThePearlAndTheShutOneDoesNot) {
  // The pearl's picture is centred in a 64 x 64 cell drawn at clam (2, 37).
  auto reachable = [this](int frame) {
    for (int x = 2 + 24; x < 2 + 40; ++x) {
      bool open = true;
      for (int y = 0; y < 37 + 32 && open; ++y) open = PixelAt(surfaces_.sh, frame * 96 + x, y) == kMagenta;
      if (open) return true;
    }
    return false;
  };
  EXPECT_FALSE(reachable(0));
  for (int f : {6, 7, 8}) EXPECT_TRUE(reachable(f)) << "frame " << f;
}

}  // namespace
}  // namespace tw
