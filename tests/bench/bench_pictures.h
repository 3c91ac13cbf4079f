// Every picture the benchmarks draw with, loaded once per run.
#pragma once

#include "render/surfaces.h"

inline const tw::Surfaces& BenchPictures() {
  static const tw::Surfaces loaded = [] {
    tw::Surfaces s;
    tw::LoadSurfaces(s);
    return s;
  }();
  return loaded;
}
