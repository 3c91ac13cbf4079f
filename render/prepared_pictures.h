// The pictures drawn once when the game is built, kept in one file beside
// the music (`pictures.bin`), so that every start of the game, and every
// replay, reads the very pixels the hit tests were made with, whatever the
// SVG renderer of the machine would draw today. The zoomed pictures are
// still drawn from the vectors.
//
// The file, in the machine's byte order:
//   "TWPIX\x01\r\n"                  8 bytes
//   twice (the drawn pictures, then the derived sheets):
//   u32 count
//   count times: u32 name length, the name, u32 width, u32 height,
//                u32 QImage::Format, u32 has mask,
//                width x height 32-bit pixels, then as many for the mask,
//                each block of pixels starting at a multiple of 64 bytes
//                (zeros before it)
//   u64 check sum of every byte before it
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "render/surfaces.h"

namespace tw {

inline constexpr const char* kPreparedPicturesFile = "pictures.bin";

// What the file holds: every picture of the list as drawn, and the sheets'
// mirrored copies and key masks made from them (see DeriveSheets).
struct PreparedPictures {
  std::vector<DrawnPicture> drawn;
  std::vector<DrawnPicture> derived;
};

// Writes the file; false with the reason in `error` when it could not.
bool WritePreparedPictures(const std::string& path, const PreparedPictures& pictures, std::string& error);

// Reads the file back (the images show the file's pixels, read into memory)
// and checks it against the picture list and DerivedSheetNames: every
// image in order, with its size. False with the reason in `error` (nothing
// in `out` then) for a missing, short, damaged or out-of-date file.
bool ReadPreparedPictures(const std::string& path, PreparedPictures& out, std::string& error);

// The surfaces from the prepared file. Without a usable one it says so on
// `log` and draws the pictures from the artwork instead, so the game still
// starts. An empty path means there is none.
void LoadPreparedSurfaces(Surfaces& out, const std::string& path, std::ostream& log);

// The first of the data folders that holds the prepared file, or "".
std::string FindPreparedPictures(const std::vector<std::string>& folders);

// LoadPreparedSurfaces with the file found where the running program keeps
// its data (beside it in a build, in the install's data folder otherwise).
void LoadInstalledSurfaces(Surfaces& out, std::ostream& log);

// One line per picture (and per mask, named NAME.mask): name, WxH and the
// SHA-256 of its pixels, each pixel as the four bytes A, R, G, B.
std::vector<std::string> PictureDigest(const std::vector<DrawnPicture>& drawn);

// Compares a digest with the pinned one (lines starting with '#' and blank
// lines are ignored) and names each picture that differs, is missing or is new.
std::vector<std::string> DigestDifferences(const std::vector<std::string>& pinned, const std::vector<std::string>& now);

}  // namespace tw
