#pragma once
// Where the game's data lives: the folder that holds `music`.
#include <string>
#include <vector>

namespace tw {

// The folders to try, best first:
//  - the program's own folder, which is how it runs from its build folder;
//  - `relativeDataDir` taken from the program's folder (`../share/tidewake`
//    when installed), so an installed copy still finds its data after its
//    whole prefix is moved or unpacked somewhere else;
//  - `<dir>/tidewake` for each of the desktop's data folders (XDG_DATA_HOME,
//    XDG_DATA_DIRS), for a program copied away from an installed game.
std::vector<std::string> DataFolderCandidates(const std::string& programFolder, const std::string& relativeDataDir,
                                              const std::vector<std::string>& desktopDataDirs);

// The first candidate that holds a `music` folder, or an empty string.
std::string FindDataFolder(const std::vector<std::string>& candidates);

// The candidates for this program as it was installed, with the desktop's
// data folders as Qt reads them.
std::vector<std::string> InstalledDataFolderCandidates(const std::string& programFolder);

}  // namespace tw
