// What the benchmarks share: every picture they draw with, loaded once per
// run, and their main().
#pragma once

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "render/surfaces.h"

inline const tw::Surfaces& BenchPictures() {
  static const tw::Surfaces loaded = [] {
    tw::Surfaces s;
    tw::LoadSurfaces(s);
    return s;
  }();
  return loaded;
}

// Drawing needs a Qt application (fonts, images) but no display.
inline int RunBenchmarks(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  tw::RegisterGameFonts();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
