/*
 * Finds the game's data folder. DataFolderCandidates builds an ordered list of folders with no
 * duplicates from the program folder, a relative data path and the desktop data folders.
 * FindDataFolder returns the first of them that holds a music subfolder.
 * InstalledDataFolderCandidates fills the list from the build-time relative path and Qt's generic
 * data locations.
 */
#include "platform/data_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef TIDEWAKE_RELATIVE_DATA_DIR
// Default relative path, used unless the build defines its own.
#define TIDEWAKE_RELATIVE_DATA_DIR "../share/tidewake"
#endif

namespace tw {

std::vector<std::string> DataFolderCandidates(const std::string& programFolder, const std::string& relativeDataDir,
                                              const std::vector<std::string>& desktopDataDirs) {
  std::vector<std::string> out;
  auto add = [&out](const QString& path) {
    // Paths are compared after cleanPath, so spellings of one folder count once and the earliest
    // keeps its place.
    const std::string clean = QDir::cleanPath(path).toStdString();
    for (const std::string& seen : out)
      if (seen == clean) return;
    out.push_back(clean);
  };
  const QDir program(QString::fromStdString(programFolder));
  add(program.path());
  if (!relativeDataDir.empty()) add(program.filePath(QString::fromStdString(relativeDataDir)));
  for (const std::string& dir : desktopDataDirs)
    if (!dir.empty()) add(QDir(QString::fromStdString(dir)).filePath(QStringLiteral("tidewake")));
  return out;
}

std::string FindDataFolder(const std::vector<std::string>& candidates) {
  for (const std::string& folder : candidates)
    if (QFileInfo(QDir(QString::fromStdString(folder)).filePath(QStringLiteral("music"))).isDir()) return folder;
  // Empty when no candidate matches, including when the list is empty.
  return {};
}

std::vector<std::string> InstalledDataFolderCandidates(const std::string& programFolder) {
  std::vector<std::string> desktop;
  for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
    desktop.push_back(dir.toStdString());
  return DataFolderCandidates(programFolder, TIDEWAKE_RELATIVE_DATA_DIR, desktop);
}

}  // namespace tw
