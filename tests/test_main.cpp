/*
 * Runs every test under Qt's offscreen platform, unless QT_QPA_PLATFORM is already set, with the
 * game's fonts registered before any test.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

#include "render/surfaces.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  tw::RegisterGameFonts();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
