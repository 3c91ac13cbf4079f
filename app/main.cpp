// TIDEWAKE: the program.
#include <malloc.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

#include "app/game_host.h"
#include "render/surfaces.h"

int main(int argc, char** argv) {
  QElapsedTimer startup;
  startup.start();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("TIDEWAKE"));
  tw::RegisterGameFonts();
  tw::Surfaces surfaces;
  tw::LoadSurfaces(surfaces);
  tw::GameHost host(surfaces, QCoreApplication::applicationDirPath().toStdString());
  host.Start();
  // Drawing the pictures at start leaves freed scratch memory behind; give it back.
  malloc_trim(0);
  if (std::getenv("TIDEWAKE_REPORT_STARTUP")) {
    QApplication::processEvents();  // let the title screen reach the display before the reading
    std::fprintf(stderr, "tidewake: title screen after %lld ms\n", static_cast<long long>(startup.elapsed()));
  }
  return app.exec();
}
