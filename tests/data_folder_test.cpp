// Finding the music folder from the build folder, an installed prefix (moved
// or not), or the desktop's data folders.
#include "platform/data_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tw {
namespace {

struct Case {
  const char* what;
  std::vector<const char*> musicFolders;  // folders (under the temporary root) that get a `music` folder
  const char* musicFile;                  // a plain file named `music`, which is not a data folder
  const char* expected;                   // relative to the root; "" when nothing is found
};

TEST(DataFolder, FirstCandidateWithAMusicFolder) {
  const Case cases[] = {
      {"build folder: music beside the program", {"prefix/bin"}, nullptr, "prefix/bin"},
      {"installed prefix", {"prefix/share/tidewake"}, nullptr, "prefix/share/tidewake"},
      {"beside the program wins over the prefix", {"prefix/bin", "prefix/share/tidewake"}, nullptr, "prefix/bin"},
      {"prefix wins over the desktop's folders",
       {"prefix/share/tidewake", "xdg/tidewake"},
       nullptr,
       "prefix/share/tidewake"},
      {"desktop data folder", {"xdg/tidewake"}, nullptr, "xdg/tidewake"},
      {"a file named music is skipped", {"xdg/tidewake"}, "prefix/share/tidewake", "xdg/tidewake"},
      {"nowhere", {}, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("prefix/bin")));
    for (const char* folder : c.musicFolders) ASSERT_TRUE(dir.mkpath(QString::fromUtf8(folder) + "/music"));
    if (c.musicFile) {
      ASSERT_TRUE(dir.mkpath(QString::fromUtf8(c.musicFile)));
      QFile file(dir.filePath(QString::fromUtf8(c.musicFile) + "/music"));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const std::string rootPath = root.path().toStdString();
    const auto candidates = DataFolderCandidates(rootPath + "/prefix/bin", "../share/tidewake",
                                                 {rootPath + "/nothing-here", rootPath + "/xdg"});
    const std::string expected = *c.expected ? rootPath + "/" + c.expected : "";
    EXPECT_EQ(FindDataFolder(candidates), expected);
  }
}

TEST(DataFolder, CandidatesAreCleanAndListedOnce) {
  // The installed program's own prefix is often also a desktop data folder.
  const auto candidates =
      DataFolderCandidates("/usr/bin", "../share/tidewake", {"/home/a/.local/share", "/usr/share/", ""});
  const std::vector<std::string> expected = {"/usr/bin", "/usr/share/tidewake", "/home/a/.local/share/tidewake"};
  EXPECT_EQ(candidates, expected);
}

}  // namespace
}  // namespace tw
