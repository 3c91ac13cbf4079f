// Our small imaging layer: the masked, blended and rotated copies, pixels,
// lines, ellipses and text that the game draws with. Surfaces are
// premultiplied ARGB images; every picture the game loads is opaque, so a
// pixel's colour can be compared with a key colour directly.
//
// Colours are passed the classic way, red + 256 x green + 65536 x blue.
#pragma once

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tw {

// Font sizes are in points meant at 96 dots per inch: the size in pixels,
// rounded, and never below one.
inline int FontPixels(float points) { return std::max(1, static_cast<int>(std::nearbyint(points * 96.0f / 72.0f))); }

inline constexpr int32_t kMagenta = 0xFF00FF;   // r 255, g 0, b 255
inline constexpr int32_t kPureBlue = 0xFF0000;  // r 0, g 0, b 255
inline constexpr int32_t kWhite = 0xFFFFFF;
inline constexpr int32_t kBlack = 0;

inline int32_t Rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }
QRgb ToQRgb(int32_t colour);
int32_t FromQRgb(QRgb pixel);

// What the drawing calls below changed since the last Clear: one span of
// columns per row, so that Clear puts back only those pixels. A surface whose
// image is replaced or changed in any other way gets a whole copy instead.
struct Changed {
  std::vector<std::pair<int, int>> rows;  // first and last column per row; first > last: untouched
  int64_t image = -1;                     // which image buffer the spans are about
  int64_t picture = -1;                   // and which picture they are put back from
};

// What a layer laid over a surface's untouched picture comes to, kept
// from one frame to the next (see AlphaMaskOverPicture).
struct LayerCache {
  QImage result;
  std::array<int64_t, 11> key{};  // the picture, the layer, its mask and where it lies
};

// What the masked copies read of a surface used as a mask (see FastMask
// and AlphaMask).
struct MaskReading;

struct Surface {
  QImage img;      // what is drawn on
  QImage picture;  // what Clear restores (the surface's loaded picture)
  Changed changed;
  // This surface read as a mask: made when first needed, and made again once
  // the image's pixels have changed.
  mutable std::shared_ptr<MaskReading> reading;
  // Text drawing state: persists until changed; Clear resets only the position.
  float fontPoints = 12;
  bool fontBold = false;
  int32_t foreColour = kBlack;
  int textX = 0;
  int textY = 0;
  // While nobody looks at its pixels (the window shows the play field drawn
  // large instead), drawing on it only tells the watcher and moves the text
  // position; its pixels stay as they were until the calls are repeated.
  bool watchedOnly = false;

  int Width() const { return img.width(); }
  int Height() const { return img.height(); }
};

Surface MakeSurface(int w, int h, int32_t fill);

// The blends run eight pixels at a time where the processor can (AVX2),
// else four. For tests of both: asks for the wider one (granted only where
// the processor has it) or the narrower, and says whether the wider was on.
bool UseEightPixelsAtOnce(bool use);

// Whether `s.changed` describes what was drawn on `s` since its last Clear
// (it does not once the image has been replaced or copied).
bool Tracked(const Surface& s);

// Back to the loaded picture; the text position returns to (0, 0).
void Clear(Surface& s);

// The mask of a keyed picture: white where it is not the key, black where it is.
void CreateFastMask(Surface& maskDst, const Surface& src, int32_t key);
// The colours prepared for FastMask (a plain copy here).
void CreateFastData(Surface& dataDst, const Surface& src, int32_t key);

// Copies the pixels whose mask pixel is white.
void FastMask(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy, const Surface& mask,
              int mx, int my);
// dst = (src * alpha + dst * (255 - alpha)) / 255; with useKey, source pixels
// of the key colour are skipped.
void AlphaBlend(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy, uint8_t alpha,
                int32_t key, bool useKey);
// As AlphaBlend with each pixel's opacity the brightness of its mask pixel.
void AlphaMask(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy, const Surface& mask,
               int mx, int my);
// As AlphaMask, for a layer laid over the same place every frame: where the
// surface still shows its picture (nothing drawn there since the last
// Clear) the outcome never changes, so it is made once, kept in `cache` and
// copied; only the pixels drawn over this frame are blended.
void AlphaMaskOverPicture(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy,
                          const Surface& mask, int mx, int my, LayerCache& cache);
// The w x h source turned about its centre (clockwise on screen for a
// positive angle) and drawn centred on (cx, cy); key pixels are skipped;
// smooth blends the edges.
void Rotate(Surface& dst, int cx, int cy, int w, int h, const Surface& src, int sx, int sy, double angleDegrees,
            int32_t key, bool smooth);
// Opaque copy.
void BitBlt(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy);
void SetPixel(Surface& dst, int x, int y, int32_t colour);
// Unfilled outline inside the box (left, top)-(right, bottom), in the foreground colour.
void Ellipse(Surface& dst, int left, int top, int right, int bottom);
// One-pixel line in the foreground colour (the end point is not drawn).
void Line(Surface& dst, int x1, int y1, int x2, int y2);
// One line of text centred both ways in the rectangle, foreground colour, no background.
void DrawTextCentred(Surface& dst, const std::string& text, int left, int top, int right, int bottom);
// One line of text with its top left at the text position, which then moves
// to the start of the next line.
void Print(Surface& dst, const std::string& text);
// The colour at (x, y), or -1 outside the picture.
int32_t PixelAt(const Surface& src, int x, int y);

// One drawing call, as a watcher is told of it just before it is done: the
// call's own arguments (unused ones stay zero) and the text and colour state
// of the destination at that moment.
struct DrawCall {
  enum class Op { Clear, FastMask, AlphaBlend, AlphaMask, Rotate, BitBlt, SetPixel, Ellipse, Line, TextCentred, Print };
  Op op = Op::Clear;
  const Surface* dst = nullptr;
  const Surface* src = nullptr;
  const Surface* mask = nullptr;
  int dx = 0, dy = 0, w = 0, h = 0;  // Line: x1, y1, x2, y2; Ellipse and text: left, top, right, bottom
  int sx = 0, sy = 0, mx = 0, my = 0;
  double angle = 0;
  int32_t colour = 0;  // SetPixel's colour, else the destination's foreground colour
  int32_t key = 0;
  uint8_t alpha = 255;
  bool useKey = false;
  bool smooth = false;
  float fontPoints = 12;
  bool fontBold = false;
  std::string text;

  // Two calls are the same when every argument and state above is.
  bool operator==(const DrawCall&) const = default;
};

// What drawing a call again at another size needs to know of its
// operation. Every operation has its line here, and a switch over them
// names each one (no default), so a new operation is a compile error until
// every place that repeats the calls has said what it does with it.
struct DrawOpTraits {
  // A picture copied unturned, pixel for pixel: cut to a box, it draws the
  // same pixels inside that box as drawn whole.
  bool copy = false;
  // Where its source is clear nothing is drawn: through a mask, or for a
  // blend through its key colour when it asks for one.
  enum class Keyed { Never, Always, WhenAsked } keyed = Keyed::Never;
  // It writes words (in the destination's font).
  bool words = false;
};

constexpr DrawOpTraits TraitsOf(DrawCall::Op op) {
  using Op = DrawCall::Op;
  using Keyed = DrawOpTraits::Keyed;
  switch (op) {
    case Op::Clear: return {};
    case Op::FastMask: return {.copy = true, .keyed = Keyed::Always};
    case Op::AlphaBlend: return {.copy = true, .keyed = Keyed::WhenAsked};
    case Op::AlphaMask: return {.copy = true, .keyed = Keyed::Always};
    case Op::Rotate: return {};
    case Op::BitBlt: return {.copy = true};
    case Op::SetPixel: return {};
    case Op::Ellipse: return {};
    case Op::Line: return {};
    case Op::TextCentred: return {.words = true};
    case Op::Print: return {.words = true};
  }
  return {};
}

// Whether the call leaves out its source's clear pixels.
inline bool Keyed(const DrawCall& c) {
  const DrawOpTraits::Keyed k = TraitsOf(c.op).keyed;
  return k == DrawOpTraits::Keyed::Always || (k == DrawOpTraits::Keyed::WhenAsked && c.useKey);
}

// Told of every drawing call (the window draws the play field a second time
// at the screen's own pixels from them). The 1x pixels never depend on it.
class DrawWatcher {
 public:
  virtual void Drawn(const DrawCall& call) = 0;

 protected:
  ~DrawWatcher() = default;
};

// At most one watcher; null turns watching off.
void SetDrawWatcher(DrawWatcher* watcher);

// Does a call again on `dst` (unwatched), with the text state it was made
// with: the calls since a surface's last Clear, repeated in order, draw it
// as it was.
void Repeat(Surface& dst, const DrawCall& c);

}  // namespace tw
