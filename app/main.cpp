// TIDEWAKE: the program.
#include <malloc.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/game_host.h"
#include "platform/data_folder.h"
#include "platform/printable.h"
#include "render/prepared_pictures.h"

namespace {

// The folder that holds `music`: beside the program in its build folder, in
// the data folder when installed. Without one the game still plays, silently.
std::string DataFolder() {
  std::string program = QCoreApplication::applicationDirPath().toStdString();
  const auto candidates = tw::InstalledDataFolderCandidates(program);
  std::string found = tw::FindDataFolder(candidates);
  if (found.empty()) {
    std::fprintf(stderr, "tidewake: no music folder found in:\n");
    // The folders come from the environment: printed escaped, one line each.
    for (const std::string& folder : candidates) std::fprintf(stderr, "  %s\n", tw::Printable(folder).c_str());
    std::fprintf(stderr, "tidewake: playing without sound\n");
    return program;
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer startup;
  startup.start();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("TIDEWAKE"));
#ifdef TIDEWAKE_APP_ID
  // Ties the windows to the menu entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(TIDEWAKE_APP_ID));
#endif
  tw::RegisterGameFonts();
  tw::Surfaces surfaces;
  tw::LoadInstalledSurfaces(surfaces, std::cerr);
  const std::string dataFolder = DataFolder();
  tw::GameHost host(surfaces, dataFolder);
  host.Start();
  // Drawing the pictures at start leaves freed scratch memory behind; give it back.
  malloc_trim(0);
  if (std::getenv("TIDEWAKE_REPORT_STARTUP")) {
    QApplication::processEvents();  // let the title screen reach the display before the reading
    std::fprintf(stderr, "tidewake: data from %s\n", tw::Printable(dataFolder).c_str());
    std::fprintf(stderr, "tidewake: title screen after %lld ms\n", static_cast<long long>(startup.elapsed()));
  }
  return app.exec();
}
