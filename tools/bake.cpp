// tidewake-bake: draws every picture once, at build time, into the prepared
// picture file the game loads at start (render/prepared_pictures.h), and
// keeps the pinned digest of their pixels (assets/pictures.sha256).
//
//   tidewake-bake OUT.bin                 draw the pictures into OUT.bin
//   tidewake-bake --digest FILE           write the digest of the pictures as drawn now
//   tidewake-bake --check FILE [PREPARED] compare the pictures as drawn now, and those
//                                         in PREPARED, with the digest in FILE
//
// Exit status: 0 done (or everything matches), 1 a difference or a file that
// could not be written or read, 2 a bad command line.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "render/prepared_pictures.h"

namespace {

constexpr const char* kDigestHeader =
    "# The pixels of every picture the game loads at 1x, as tidewake-bake draws\n"
    "# them into pictures.bin: name, size, SHA-256 of the pixels (A, R, G, B\n"
    "# bytes). The pictures_digest test fails, naming the picture, when a\n"
    "# toolchain draws one differently. After a deliberate change to the art:\n"
    "#   build/tools/tidewake-bake --digest assets/pictures.sha256\n";

int Usage() {
  std::cerr << "usage: tidewake-bake OUT.bin\n"
               "       tidewake-bake --digest FILE\n"
               "       tidewake-bake --check FILE [PREPARED]\n";
  return 2;
}

// Prints the differences between the pinned digest and `now`; true when none.
bool Same(const std::vector<std::string>& pinned, const std::vector<std::string>& now, const std::string& what) {
  const auto diffs = tw::DigestDifferences(pinned, now);
  for (const std::string& d : diffs) std::cerr << "tidewake-bake: " << what << ": " << d << "\n";
  return diffs.empty();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc < 2 || (mode == "--digest" && argc != 3) || (mode == "--check" && (argc < 3 || argc > 4)) ||
      (mode.rfind("--", 0) != 0 && argc != 2) || (mode.rfind("--", 0) == 0 && mode != "--digest" && mode != "--check"))
    return Usage();
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  tw::RegisterGameFonts();
  const std::vector<tw::DrawnPicture> drawn = tw::DrawPictures();

  if (mode == "--digest") {
    std::ofstream out(argv[2]);
    out << kDigestHeader;
    for (const std::string& line : tw::PictureDigest(drawn)) out << line << "\n";
    out.close();
    if (!out) {
      std::cerr << "tidewake-bake: cannot write " << argv[2] << "\n";
      return 1;
    }
    return 0;
  }
  if (mode == "--check") {
    std::ifstream in(argv[2]);
    if (!in) {
      std::cerr << "tidewake-bake: cannot read the digest " << argv[2] << "\n";
      return 1;
    }
    std::vector<std::string> pinned;
    for (std::string line; std::getline(in, line);) pinned.push_back(line);
    bool ok = Same(pinned, tw::PictureDigest(drawn), "drawn now");
    if (argc == 4) {
      tw::PreparedPictures prepared;
      std::string error;
      if (!tw::ReadPreparedPictures(argv[3], prepared, error)) {
        std::cerr << "tidewake-bake: " << argv[3] << ": " << error << "\n";
        return 1;
      }
      ok = Same(pinned, tw::PictureDigest(prepared.drawn), argv[3]) && ok;
    }
    if (!ok)
      std::cerr << "tidewake-bake: the pixels above differ from " << argv[2]
                << "; if the art changed on purpose: build/tools/tidewake-bake --digest " << argv[2] << "\n";
    return ok ? 0 : 1;
  }
  std::string error;
  if (!tw::WritePreparedPictures(argv[1], {drawn, tw::DeriveSheets(drawn)}, error)) {
    std::cerr << "tidewake-bake: " << error << "\n";
    return 1;
  }
  return 0;
}
