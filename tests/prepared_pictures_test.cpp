// The prepared picture file: what the game loads from it is exactly what
// drawing the artwork gives, and a missing, damaged or out-of-date file is
// named on the log and replaced by drawing, so the game still starts.
#include "render/prepared_pictures.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/fixture.h"

namespace tw {
namespace {

// Every image a Surfaces holds, by name.
std::vector<std::pair<std::string, const QImage*>> Images(const Surfaces& s) {
  std::vector<std::pair<std::string, const QImage*>> out;
  for (const SurfaceEntry& e : SurfaceTable()) out.emplace_back(e.name, &SurfaceNamed(s, e.name).img);
  for (const auto& [name, pic] : s.pictures) out.emplace_back(name, &pic.img);
  return out;
}

TEST(SurfaceTableTest, HoldsEverySurfaceOfTheFieldOnce) {
  Surfaces s;
  std::set<const Surface*> surfaces;
  std::set<std::string> names;
  for (const SurfaceEntry& e : SurfaceTable()) {
    EXPECT_TRUE(surfaces.insert(&e.of(s)).second) << e.name;
    EXPECT_TRUE(names.insert(e.name).second) << e.name;
  }
  // Surfaces holds its surfaces, the fog's layer and the windows' pictures
  // and nothing else: a surface without its line in the table (never
  // loaded, and blurred when large) leaves a gap here.
  EXPECT_EQ(surfaces.size() * sizeof(Surface) + sizeof(LayerCache) + sizeof(std::map<std::string, Surface>),
            sizeof(Surfaces));
}

void ExpectSamePixels(const Surfaces& a, const Surfaces& b) {
  const auto ia = Images(a), ib = Images(b);
  ASSERT_EQ(ia.size(), ib.size());
  for (size_t i = 0; i < ia.size(); ++i) {
    SCOPED_TRACE(ia[i].first);
    ASSERT_EQ(ia[i].second->size(), ib[i].second->size());
    EXPECT_EQ(ia[i].second->format(), ib[i].second->format());
    // Format and pixels alike: QImage compares them all.
    EXPECT_TRUE(*ia[i].second == *ib[i].second);
  }
}

class PreparedPicturesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    drawn_ = new std::vector<DrawnPicture>(DrawPictures());
    dir_ = new QTemporaryDir;
    good_ = dir_->filePath(QStringLiteral("pictures.bin")).toStdString();
    std::string error;
    ASSERT_TRUE(WritePreparedPictures(good_, {*drawn_, DeriveSheets(*drawn_)}, error)) << error;
  }
  static void TearDownTestSuite() {
    delete drawn_;
    delete dir_;
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir_->filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::vector<DrawnPicture>* drawn_;
  static QTemporaryDir* dir_;
  static std::string good_;
};

std::vector<DrawnPicture>* PreparedPicturesTest::drawn_ = nullptr;
QTemporaryDir* PreparedPicturesTest::dir_ = nullptr;
std::string PreparedPicturesTest::good_;

TEST_F(PreparedPicturesTest, LoadsExactlyWhatDrawingGives) {
  std::ostringstream log;
  Surfaces loaded;
  LoadPreparedSurfaces(loaded, good_, log);
  EXPECT_EQ(log.str(), "");
  ExpectSamePixels(loaded, LoadedSurfaces());
  // The file's pixels are read-only: drawing on a surface gives it its own copy.
  Surface field = loaded.bbuffer;
  const QImage before = field.picture.copy();
  field.img.setPixel(3, 3, qRgb(1, 2, 3));
  EXPECT_EQ(field.picture, before);
  EXPECT_EQ(FindPreparedPictures({"/nonexistent", dir_->path().toStdString()}), good_);
  EXPECT_EQ(FindPreparedPictures({"/nonexistent"}), "");
}

TEST_F(PreparedPicturesTest, ABadFileIsNamedAndThePicturesAreDrawnInstead) {
  const std::string good = Bytes(good_);
  ASSERT_GT(good.size(), 1000u);
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x10;  // one pixel, deep inside
  std::string magic = good;
  magic[0] = 'X';
  std::string outOfDate;  // a file from before the sheets were prepared
  std::string error;
  ASSERT_TRUE(WritePreparedPictures(dir_->filePath(QStringLiteral("old.bin")).toStdString(), {*drawn_, {}}, error));
  outOfDate = Bytes(dir_->filePath(QStringLiteral("old.bin")).toStdString());
  struct Case {
    std::string name, bytes, reason;
  };
  const std::vector<Case> cases = {
      {"empty", "", "too short"},          {"half", good.substr(0, good.size() / 2), "check sum"},
      {"flipped", flipped, "check sum"},   {"magic", magic, "not a prepared picture file"},
      {"longer", good + "x", "check sum"}, {"old", outOfDate, "holds 0 prepared sheets, the game has 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name + ".bin", c.bytes);
    PreparedPictures read;
    EXPECT_FALSE(ReadPreparedPictures(path, read, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(read.drawn.empty() && read.derived.empty());
    std::ostringstream log;
    Surfaces loaded;
    LoadPreparedSurfaces(loaded, path, log);
    EXPECT_NE(log.str().find("cannot use the prepared pictures " + path + ": "), std::string::npos) << log.str();
    EXPECT_NE(log.str().find(c.reason), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("drawing them from the artwork"), std::string::npos);
    ExpectSamePixels(loaded, LoadedSurfaces());
  }
  // A byte changed in any of the check sum's four 8-byte lanes, or in the
  // bytes after its last whole 32, is seen.
  const size_t body = good.size() - 8;
  ASSERT_NE(body % 32, 0u);
  for (const size_t at : {size_t{4096}, size_t{4104}, size_t{4112}, size_t{4120}, body - 1}) {
    std::string damaged = good;
    damaged[at] ^= 0x01;
    PreparedPictures read;
    EXPECT_FALSE(ReadPreparedPictures(Write("damaged.bin", damaged), read, error)) << "byte " << at;
  }
  std::ostringstream log;
  Surfaces loaded;
  LoadPreparedSurfaces(loaded, "", log);
  EXPECT_NE(log.str().find("no prepared pictures"), std::string::npos);
  EXPECT_TRUE(loaded.sprites[1].img == LoadedSurfaces().sprites[1].img);
}

TEST_F(PreparedPicturesTest, RewritingTheFileUnderARunningGameLeavesItsPicturesAlone) {
  // An install over a running game rewrites the file in place (same inode):
  // first emptied, then written anew. What the game loaded must not change.
  const std::string path = Write("in-place.bin", Bytes(good_));
  PreparedPictures read;
  std::string error;
  ASSERT_TRUE(ReadPreparedPictures(path, read, error)) << error;
  std::filesystem::resize_file(path, 0);
  std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << std::string(4096, '\x5a');
  ASSERT_EQ(read.drawn.size(), drawn_->size());
  for (size_t i = 0; i < drawn_->size(); ++i) {
    SCOPED_TRACE(read.drawn[i].name);
    EXPECT_TRUE(read.drawn[i].picture.img == (*drawn_)[i].picture.img);
    EXPECT_TRUE(read.drawn[i].mask.img == (*drawn_)[i].mask.img);
  }
}

TEST_F(PreparedPicturesTest, AFileLargerThanThePicturesCanNeedIsRefusedUnread) {
  // Sparse: it takes no room. Four times the real file is more than any
  // arrangement of the game's pictures can fill.
  const std::string path = Write("huge.bin", Bytes(good_));
  const auto size = std::filesystem::file_size(path) * 4;
  std::filesystem::resize_file(path, size);
  PreparedPictures read;
  std::string error;
  EXPECT_FALSE(ReadPreparedPictures(path, read, error));
  EXPECT_NE(error.find("it is too large (" + std::to_string(size) + " bytes"), std::string::npos) << error;
  std::ostringstream log;
  Surfaces loaded;
  LoadPreparedSurfaces(loaded, path, log);
  const std::string said = log.str();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("too large"), std::string::npos) << said;
}

TEST(PictureDigestTest, NamesEveryPictureThatDiffers) {
  const std::vector<std::string> pinned = {"# comment", "", "a 2x2 aaaa", "b 2x2 bbbb", "c 4x4 cccc"};
  struct Case {
    std::vector<std::string> now, expected;
  };
  const std::vector<Case> cases = {
      {{"a 2x2 aaaa", "b 2x2 bbbb", "c 4x4 cccc"}, {}},
      {{"a 2x2 aaaa", "b 2x2 bbbX", "c 4x4 cccc"}, {"b: pixels changed (pinned 2x2 bbbb, now 2x2 bbbX)"}},
      {{"a 2x2 aaaa", "b 2x2 bbbb", "c 4x5 cccc"}, {"c: pixels changed (pinned 4x4 cccc, now 4x5 cccc)"}},
      {{"a 2x2 aaaa", "c 4x4 cccc", "d 1x1 dddd"},
       {"b: pinned but not drawn now", "d: new, not pinned (now 1x1 dddd)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(DigestDifferences(pinned, c.now), c.expected);

  // A single pixel changes the line of its own picture (and only that one).
  std::vector<DrawnPicture> two(2);
  two[0].name = "one";
  two[0].picture = MakeSurface(3, 2, kMagenta);
  two[1].name = "two";
  two[1].picture = MakeSurface(3, 2, kMagenta);
  const auto before = PictureDigest(two);
  two[1].picture.img.setPixel(2, 1, qRgb(255, 0, 254));
  const auto after = PictureDigest(two);
  EXPECT_EQ(before[0], after[0]);
  EXPECT_EQ(DigestDifferences(before, after).size(), 1u);
  EXPECT_EQ(DigestDifferences(before, after)[0].rfind("two: pixels changed", 0), 0u);
}

}  // namespace
}  // namespace tw
