// Small probes for tests that look at drawn frames: counting pixels in a
// box, and checking that a picture shows at a place.
#pragma once

#include <functional>

#include "render/imaging.h"

namespace tw {

struct Rgb3 {
  int r, g, b;
};

inline Rgb3 Split(int32_t colour) { return {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF}; }

// Pixels of the box (x, y, w, h) for which `pick` holds.
inline int CountPixels(const Surface& s, int x, int y, int w, int h, const std::function<bool(int32_t)>& pick) {
  int n = 0;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      const int32_t c = PixelAt(s, i, j);
      if (c >= 0 && pick(c)) ++n;
    }
  return n;
}

inline int CountColour(const Surface& s, int x, int y, int w, int h, int32_t colour) {
  return CountPixels(s, x, y, w, h, [colour](int32_t c) { return c == colour; });
}

// Share of the picture's drawn pixels (mask white; or, without a mask, the
// pixels that are not `key`) that `field` shows unchanged at (x, y).
inline double Shows(const Surface& field, int x, int y, int w, int h, const Surface& pic, int sx, int sy,
                    const Surface* mask, int32_t key = kMagenta) {
  int drawn = 0, same = 0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int32_t p = PixelAt(pic, sx + i, sy + j);
      const bool opaque = mask ? PixelAt(*mask, sx + i, sy + j) == kWhite : p != key;
      if (!opaque || PixelAt(field, x + i, y + j) < 0) continue;
      ++drawn;
      if (PixelAt(field, x + i, y + j) == p) ++same;
    }
  return drawn == 0 ? 0.0 : double(same) / drawn;
}

// The blend the game asks for, worked out by hand: src over dst at opacity a.
inline int32_t Blend(int32_t src, int32_t dst, int a) {
  const Rgb3 s = Split(src), d = Split(dst);
  return Rgb((s.r * a + d.r * (255 - a)) / 255, (s.g * a + d.g * (255 - a)) / 255, (s.b * a + d.b * (255 - a)) / 255);
}

// Colours one step apart count as equal (the blend's rounding is ours to choose).
inline bool Near(int32_t a, int32_t b, int tolerance = 1) {
  const Rgb3 x = Split(a), y = Split(b);
  return std::abs(x.r - y.r) <= tolerance && std::abs(x.g - y.g) <= tolerance && std::abs(x.b - y.b) <= tolerance;
}

}  // namespace tw
