#include "render/imaging.h"

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#define TW_FOUR_PIXELS_AT_ONCE 1
#else
#define TW_FOUR_PIXELS_AT_ONCE 0
#endif

// The blends also run eight pixels at a time where the processor has AVX2:
// those functions are built for it alone and only called when it is there.
#if TW_FOUR_PIXELS_AT_ONCE && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TW_EIGHT_PIXELS_AT_ONCE 1
#define TW_EIGHT_PIXELS __attribute__((target("avx2")))
#else
#define TW_EIGHT_PIXELS_AT_ONCE 0
#endif

namespace tw {

namespace {

constexpr QRgb kOpaque = 0xFF000000u;

inline bool Inside(const QImage& img, int x, int y) { return x >= 0 && y >= 0 && x < img.width() && y < img.height(); }

// Clips a w x h copy from (sx, sy) of a source to (dx, dy) of a destination
// (and a mask at (mx, my)), so the loops below touch only pixels inside all.
struct Clip {
  int dx, dy, sx, sy, mx, my, w, h;
  bool empty() const { return w <= 0 || h <= 0; }
};

Clip ClipCopy(const QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy,
              const QImage* mask = nullptr, int mx = 0, int my = 0) {
  Clip c{dx, dy, sx, sy, mx, my, w, h};
  auto trimLeft = [&c](int by) {
    if (by > 0) {
      c.dx += by, c.sx += by, c.mx += by, c.w -= by;
    }
  };
  auto trimTop = [&c](int by) {
    if (by > 0) {
      c.dy += by, c.sy += by, c.my += by, c.h -= by;
    }
  };
  trimLeft(-c.dx);
  trimLeft(-c.sx);
  trimTop(-c.dy);
  trimTop(-c.sy);
  if (mask) {
    trimLeft(-c.mx);
    trimTop(-c.my);
    c.w = std::min(c.w, mask->width() - c.mx);
    c.h = std::min(c.h, mask->height() - c.my);
  }
  c.w = std::min({c.w, dst.width() - c.dx, src.width() - c.sx});
  c.h = std::min({c.h, dst.height() - c.dy, src.height() - c.sy});
  return c;
}

// Notes the box (x, y, w, h), clipped to the surface, as drawn over.
void Touch(Surface& s, int x, int y, int w, int h) {
  auto& rows = s.changed.rows;
  const int height = static_cast<int>(rows.size());
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = static_cast<int>(std::min<int64_t>(int64_t{x} + w, s.img.width()) - 1);
  const int y1 = static_cast<int>(std::min<int64_t>(int64_t{y} + h, height) - 1);
  if (x0 > x1) return;
  for (int row = y0; row <= y1; ++row) {
    auto& [first, last] = rows[static_cast<size_t>(row)];
    first = std::min(first, x0);
    last = std::max(last, x1);
  }
}

// A picture's pixels with the row stride read once. QImage's own accessors
// are calls into the library, and scanLine() checks for sharing on every
// row; the loops below run once a pixel, so they read plain pointers.
struct Pixels {
  QRgb* bits;
  qsizetype stride;  // in pixels
  int w, h;
  explicit Pixels(QImage& img)
      : bits(reinterpret_cast<QRgb*>(img.bits())), stride(img.bytesPerLine() / 4), w(img.width()), h(img.height()) {}
  QRgb* Row(int y) const { return bits + y * stride; }
};

struct ConstPixels {
  const QRgb* bits;
  qsizetype stride;
  int w, h;
  explicit ConstPixels(const QImage& img)
      : bits(reinterpret_cast<const QRgb*>(img.constBits())),
        stride(img.bytesPerLine() / 4),
        w(img.width()),
        h(img.height()) {}
  const QRgb* Row(int y) const { return bits + y * stride; }
};

// x / 255 rounded down, exact for every x up to 255 * 255 (and for two
// such numbers side by side in the halves of a 32-bit word).
inline uint32_t Div255Pair(uint32_t x) { return ((x + 0x00010001u + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu; }

// (src * a + dst * (255 - a)) / 255 per channel, whole numbers; red and
// blue are worked out together in one word.
inline QRgb Mix(QRgb src, QRgb dst, unsigned a) {
  const unsigned na = 255 - a;
  const uint32_t rb = (src & 0x00FF00FFu) * a + (dst & 0x00FF00FFu) * na;
  const uint32_t g = ((src >> 8) & 0xFFu) * a + ((dst >> 8) & 0xFFu) * na;
  return kOpaque | Div255Pair(rb) | (Div255Pair(g) << 8);
}

inline unsigned Brightness(QRgb p) { return (qRed(p) + qGreen(p) + qBlue(p)) / 3; }

#if TW_FOUR_PIXELS_AT_ONCE
// The blends four pixels at a time, each channel widened to 16 bits, where
// s * a + d * (255 - a) <= 255 * 255 still fits. Same numbers as Mix.
inline __m128i Div255x16(__m128i x) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// `a` holds each pixel's opacity (0..255) in its own 32-bit lane.
inline __m128i Mix4(__m128i src, __m128i dst, __m128i a) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
  const __m128i both = _mm_or_si128(a, _mm_slli_epi32(a, 16));
  const __m128i aLo = _mm_unpacklo_epi32(both, both), aHi = _mm_unpackhi_epi32(both, both);
  const __m128i lo = Div255x16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(src, zero), aLo),
                                             _mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), _mm_sub_epi16(full, aLo))));
  const __m128i hi = Div255x16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(src, zero), aHi),
                                             _mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), _mm_sub_epi16(full, aHi))));
  return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(static_cast<int>(kOpaque)));
}

// Lanes where `keep` is set stay `dst`, the others take `v`.
inline __m128i Select(__m128i keep, __m128i dst, __m128i v) {
  return _mm_or_si128(_mm_and_si128(keep, dst), _mm_andnot_si128(keep, v));
}

inline __m128i Load4(const QRgb* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(QRgb* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
#endif

#if TW_EIGHT_PIXELS_AT_ONCE
bool gEightAtOnce = [] {
  __builtin_cpu_init();  // this runs before main(), maybe before the library's own set-up
  return __builtin_cpu_supports("avx2") != 0;
}();

TW_EIGHT_PIXELS inline __m256i Div255x16x2(__m256i x) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

// As Mix4, eight pixels in two 128-bit halves side by side: the unpacking
// and packing stay within each half, so the lanes line up as they do there.
TW_EIGHT_PIXELS inline __m256i Mix8(__m256i src, __m256i dst, __m256i a) {
  const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
  const __m256i both = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
  const __m256i aLo = _mm256_unpacklo_epi32(both, both), aHi = _mm256_unpackhi_epi32(both, both);
  const __m256i lo =
      Div255x16x2(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(src, zero), aLo),
                                   _mm256_mullo_epi16(_mm256_unpacklo_epi8(dst, zero), _mm256_sub_epi16(full, aLo))));
  const __m256i hi =
      Div255x16x2(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(src, zero), aHi),
                                   _mm256_mullo_epi16(_mm256_unpackhi_epi8(dst, zero), _mm256_sub_epi16(full, aHi))));
  return _mm256_or_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(static_cast<int>(kOpaque)));
}

TW_EIGHT_PIXELS inline __m256i Load8(const QRgb* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
TW_EIGHT_PIXELS inline void Store8(QRgb* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
// Lanes where `keep` is set stay `dst`, the others take `v`.
TW_EIGHT_PIXELS inline __m256i Select8(__m256i keep, __m256i dst, __m256i v) {
  return _mm256_blendv_epi8(v, dst, keep);
}

// AlphaBlend's row eight pixels at a time; returns how many it did.
TW_EIGHT_PIXELS int BlendRow8(QRgb* out, const QRgb* in, int n, uint8_t alpha, QRgb key, bool useKey) {
  const __m256i a = _mm256_set1_epi32(alpha), keyed = _mm256_set1_epi32(static_cast<int>(key));
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(kOpaque));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i s = Load8(in + i), d = Load8(out + i);
    const __m256i skip = useKey ? _mm256_cmpeq_epi32(_mm256_or_si256(s, opaque), keyed) : _mm256_setzero_si256();
    Store8(out + i, Select8(skip, d, Mix8(s, d, a)));
  }
  return i;
}

// The masked blend's row eight pixels at a time; returns how many it did.
TW_EIGHT_PIXELS int MaskRow8(QRgb* out, const QRgb* in, const uint8_t* opacity, int n) {
  const __m256i zero = _mm256_setzero_si256(), opaque = _mm256_set1_epi32(static_cast<int>(kOpaque));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t eight = 0;
    std::memcpy(&eight, opacity + i, 8);
    if (eight == 0) continue;
    if (eight == ~uint64_t{0}) {
      Store8(out + i, _mm256_or_si256(Load8(in + i), opaque));
      continue;
    }
    const __m256i a = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(opacity + i)));
    const __m256i clear = _mm256_cmpeq_epi32(a, zero);
    const __m256i d = Load8(out + i);
    Store8(out + i, Select8(clear, d, Mix8(Load8(in + i), d, a)));
  }
  return i;
}
#endif

// A colour channel or a coverage from a weighted sum, which is never
// negative: adding a half and truncating rounds it to nearest, halves up.
int HalfUp(double v) { return static_cast<int>(v + 0.5); }  // NOLINT(bugprone-incorrect-roundings)

// A line of text laid out once: its width and its glyphs, placed along a
// baseline `ascent` below the line's top.
struct LaidOut {
  int width = 0;
  qreal ascent = 0;
  QList<QGlyphRun> runs;
};

// A surface's font with the measures the text calls need. The game prints
// the same few lines in the same two or three fonts frame after frame, so a
// font and its lines are worked out once; drawing the laid-out glyphs gives
// the very pixels drawing the text would.
struct TextFont {
  QFont font;
  int ascent = 0, height = 0;
  std::map<std::string, LaidOut, std::less<>> lines;
};

TextFont& FontOf(const Surface& s) {
  static std::map<std::pair<int, bool>, TextFont> fonts;
  const std::pair<int, bool> key = {FontPixels(s.fontPoints), s.fontBold};
  auto found = fonts.find(key);
  if (found == fonts.end()) {
    TextFont made;
    made.font = QFont(QStringLiteral("Comic Sans MS"));
    made.font.setPixelSize(key.first);
    made.font.setBold(key.second);
    const QFontMetrics metrics(made.font);
    made.ascent = metrics.ascent();
    made.height = metrics.height();
    found = fonts.emplace(key, std::move(made)).first;
  }
  return found->second;
}

const LaidOut& LineOf(TextFont& f, const std::string& text) {
  if (auto found = f.lines.find(text); found != f.lines.end()) return found->second;
  if (f.lines.size() >= 256) f.lines.clear();  // remarks change now and then; keep what is in use
  const QString line = QString::fromStdString(text);
  LaidOut made;
  made.width = QFontMetrics(f.font).horizontalAdvance(line);
  QTextLayout layout(line, f.font);
  layout.beginLayout();
  QTextLine laid = layout.createLine();
  laid.setPosition(QPointF(0, 0));
  layout.endLayout();
  made.ascent = laid.ascent();
  made.runs = layout.glyphRuns();
  return f.lines.emplace(text, std::move(made)).first->second;
}

DrawWatcher* gWatcher = nullptr;

// No watcher while it lives.
struct Unwatched {
  DrawWatcher* saved = std::exchange(gWatcher, nullptr);
  Unwatched() = default;
  Unwatched(const Unwatched&) = delete;
  Unwatched& operator=(const Unwatched&) = delete;
  ~Unwatched() { gWatcher = saved; }
};

// Fills in what every call shares; the caller adds its own arguments.
DrawCall Call(DrawCall::Op op, const Surface& dst) {
  DrawCall c;
  c.op = op;
  c.dst = &dst;
  c.colour = dst.foreColour;
  c.fontPoints = dst.fontPoints;
  c.fontBold = dst.fontBold;
  return c;
}

}  // namespace

// A mask is read the same way every frame, so what the copies need of it is
// worked out once: FastMask copies the stretches where the mask is white (a
// sprite's cell is mostly a few such stretches a row, and the pixels outside
// them are never touched); AlphaMask takes each pixel's opacity, the
// brightness of its mask pixel.
struct MaskReading {
  int64_t key = 0;                 // the mask image's cacheKey() when this was made
  std::vector<uint32_t> rowStart;  // where each row's runs start in `runs`, and one past the end (empty: not found yet)
  std::vector<std::pair<int, int>> runs;  // first column and one past the last, left to right
  std::vector<uint8_t> opacity;           // row after row, the mask's width apart
};

namespace {

// The image's key changes with every write to its pixels (and with a new
// image), so a reading is made again exactly when the pixels may have
// changed. Copies of a surface share a reading while their pixels do.
MaskReading& ReadingOf(const Surface& mask) {
  const int64_t key = mask.img.cacheKey();
  if (!mask.reading || mask.reading->key != key) {
    mask.reading = std::make_shared<MaskReading>();
    mask.reading->key = key;
  }
  return *mask.reading;
}

const MaskReading& RunsOf(const Surface& mask) {
  MaskReading& made = ReadingOf(mask);
  if (!made.rowStart.empty()) return made;
  const ConstPixels m(mask.img);
  made.rowStart.reserve(static_cast<size_t>(m.h) + 1);
  for (int y = 0; y < m.h; ++y) {
    made.rowStart.push_back(static_cast<uint32_t>(made.runs.size()));
    const QRgb* row = m.Row(y);
    for (int x = 0; x < m.w;) {
      while (x < m.w && !(row[x] & 0x00FFFFFFu)) ++x;
      const int first = x;
      while (x < m.w && (row[x] & 0x00FFFFFFu)) ++x;
      if (x > first) made.runs.emplace_back(first, x);
    }
  }
  made.rowStart.push_back(static_cast<uint32_t>(made.runs.size()));
  return made;
}

const uint8_t* OpacityOf(const Surface& mask) {
  MaskReading& made = ReadingOf(mask);
  if (made.opacity.empty()) {
    const ConstPixels m(mask.img);
    made.opacity.resize(static_cast<size_t>(m.w) * static_cast<size_t>(m.h));
    uint8_t* out = made.opacity.data();
    for (int y = 0; y < m.h; ++y)
      for (int x = 0; x < m.w; ++x) *out++ = static_cast<uint8_t>(Brightness(m.Row(y)[x]));
  }
  return made.opacity.data();
}

}  // namespace

// The spans describe the surface when they were started by a Clear of this
// very image buffer from this very picture.
bool Tracked(const Surface& s) {
  const Changed& changed = s.changed;
  return s.img.size() == s.picture.size() && changed.rows.size() == static_cast<size_t>(s.img.height()) &&
         changed.image == (s.img.cacheKey() >> 32) && changed.picture == s.picture.cacheKey();
}

void SetDrawWatcher(DrawWatcher* watcher) { gWatcher = watcher; }

bool UseEightPixelsAtOnce(bool use) {
#if TW_EIGHT_PIXELS_AT_ONCE
  const bool was = gEightAtOnce;
  gEightAtOnce = use && __builtin_cpu_supports("avx2");
  return was;
#else
  (void)use;
  return false;
#endif
}

QRgb ToQRgb(int32_t colour) {
  const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  return qRgb(r, g, b);
}

int32_t FromQRgb(QRgb pixel) { return Rgb(qRed(pixel), qGreen(pixel), qBlue(pixel)); }

Surface MakeSurface(int w, int h, int32_t fill) {
  Surface s;
  s.img = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
  s.img.fill(ToQRgb(fill));
  s.picture = s.img;
  return s;
}

void Clear(Surface& s) {
  if (gWatcher) gWatcher->Drawn(Call(DrawCall::Op::Clear, s));
  if (s.watchedOnly) {
    s.textX = 0;
    s.textY = 0;
    return;
  }
  Changed& changed = s.changed;
  const int h = s.img.height();
  if (s.img.size() != s.picture.size()) {
    s.img = s.picture.copy();
  } else if (Tracked(s)) {
    // Only what was drawn over since the last Clear.
    const Pixels to(s.img);
    const ConstPixels from(s.picture);
    for (int y = 0; y < h; ++y) {
      const auto [first, last] = changed.rows[static_cast<size_t>(y)];
      if (first <= last) std::copy(from.Row(y) + first, from.Row(y) + last + 1, to.Row(y) + first);
    }
  } else {
    std::copy_n(s.picture.constBits(), s.picture.sizeInBytes(), s.img.bits());
  }
  // The high half of the key names the image's buffer; it stays while the
  // buffer is drawn on and changes when the image is replaced or copied.
  changed.rows.assign(static_cast<size_t>(h), {s.img.width(), -1});
  changed.image = s.img.cacheKey() >> 32;
  changed.picture = s.picture.cacheKey();
  s.textX = 0;
  s.textY = 0;
}

void CreateFastMask(Surface& maskDst, const Surface& src, int32_t key) {
  const QRgb k = ToQRgb(key);
  maskDst = MakeSurface(src.Width(), src.Height(), kBlack);
  const ConstPixels from(src.img);
  const Pixels to(maskDst.img);
  for (int y = 0; y < from.h; ++y) {
    const QRgb* in = from.Row(y);
    QRgb* out = to.Row(y);
    for (int x = 0; x < from.w; ++x) out[x] = (in[x] | kOpaque) == k ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
  }
  maskDst.picture = maskDst.img;
}

void CreateFastData(Surface& dataDst, const Surface& src, int32_t) {
  // The colour data is the picture itself: it is only ever read, so it shares
  // the picture's pixels rather than holding a second copy.
  dataDst = src;
}

void FastMask(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy, const Surface& mask,
              int mx, int my) {
  if (gWatcher) {
    DrawCall c = Call(DrawCall::Op::FastMask, dst);
    c.src = &src, c.mask = &mask, c.dx = dx, c.dy = dy, c.w = w, c.h = h, c.sx = sx, c.sy = sy, c.mx = mx, c.my = my;
    gWatcher->Drawn(c);
  }
  if (dst.watchedOnly) return;
  const Clip c = ClipCopy(dst.img, dx, dy, w, h, src.img, sx, sy, &mask.img, mx, my);
  if (c.empty()) return;
  Touch(dst, c.dx, c.dy, c.w, c.h);
  const MaskReading& runs = RunsOf(mask);
  const Pixels to(dst.img);
  const ConstPixels from(src.img);
  const int left = c.mx, right = c.mx + c.w;  // the mask's columns read
  for (int j = 0; j < c.h; ++j) {
    QRgb* out = to.Row(c.dy + j) + c.dx;
    const QRgb* in = from.Row(c.sy + j) + c.sx;
    const size_t row = static_cast<size_t>(c.my) + static_cast<size_t>(j);
    const auto* run = runs.runs.data() + runs.rowStart[row];
    const auto* end = runs.runs.data() + runs.rowStart[row + 1];
    // The first run that ends right of the left edge.
    run = std::upper_bound(run, end, left, [](int x, const std::pair<int, int>& r) { return x < r.second; });
    for (; run != end && run->first < right; ++run) {
      const int first = std::max(run->first, left), last = std::min(run->second, right);
      std::copy(in + (first - left), in + (last - left), out + (first - left));
    }
  }
}

void AlphaBlend(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy, uint8_t alpha,
                int32_t key, bool useKey) {
  if (gWatcher) {
    DrawCall c = Call(DrawCall::Op::AlphaBlend, dst);
    c.src = &src, c.dx = dx, c.dy = dy, c.w = w, c.h = h, c.sx = sx, c.sy = sy;
    c.alpha = alpha, c.key = key, c.useKey = useKey;
    gWatcher->Drawn(c);
  }
  if (dst.watchedOnly) return;
  const Clip c = ClipCopy(dst.img, dx, dy, w, h, src.img, sx, sy);
  if (c.empty()) return;
  Touch(dst, c.dx, c.dy, c.w, c.h);
  const QRgb k = ToQRgb(key);
  const Pixels to(dst.img);
  const ConstPixels from(src.img);
  for (int j = 0; j < c.h; ++j) {
    QRgb* out = to.Row(c.dy + j) + c.dx;
    const QRgb* in = from.Row(c.sy + j) + c.sx;
    int i = 0;
#if TW_EIGHT_PIXELS_AT_ONCE
    if (gEightAtOnce) i = BlendRow8(out, in, c.w, alpha, k, useKey);
#endif
#if TW_FOUR_PIXELS_AT_ONCE
    const __m128i a = _mm_set1_epi32(alpha), keyed = _mm_set1_epi32(static_cast<int>(k));
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
    for (; i + 4 <= c.w; i += 4) {
      const __m128i s = Load4(in + i), d = Load4(out + i);
      const __m128i skip = useKey ? _mm_cmpeq_epi32(_mm_or_si128(s, opaque), keyed) : _mm_setzero_si128();
      Store4(out + i, Select(skip, d, Mix4(s, d, a)));
    }
#endif
    for (; i < c.w; ++i) {
      if (useKey && (in[i] | kOpaque) == k) continue;
      out[i] = Mix(in[i], out[i], alpha);
    }
  }
}

namespace {

// One row of AlphaMask: n pixels.
void MaskRow(QRgb* out, const QRgb* in, const uint8_t* opacity, int n) {
  int i = 0;
#if TW_EIGHT_PIXELS_AT_ONCE
  if (gEightAtOnce) i = MaskRow8(out, in, opacity, n);
#endif
#if TW_FOUR_PIXELS_AT_ONCE
  const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
  for (; i + 4 <= n; i += 4) {
    uint32_t four = 0;
    std::memcpy(&four, opacity + i, 4);
    // Most of a mask is either clear or solid: no arithmetic for those.
    if (four == 0) continue;
    if (four == 0xFFFFFFFFu) {
      Store4(out + i, _mm_or_si128(Load4(in + i), opaque));
      continue;
    }
    const __m128i a = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), zero), zero);
    const __m128i clear = _mm_cmpeq_epi32(a, zero);
    const __m128i d = Load4(out + i);
    Store4(out + i, Select(clear, d, Mix4(Load4(in + i), d, a)));
  }
#endif
  for (; i < n; ++i) {
    const unsigned a = opacity[i];
    if (a == 0) continue;
    out[i] = a == 255 ? (kOpaque | in[i]) : Mix(in[i], out[i], a);
  }
}

}  // namespace

void AlphaMask(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy, const Surface& mask,
               int mx, int my) {
  if (gWatcher) {
    DrawCall c = Call(DrawCall::Op::AlphaMask, dst);
    c.src = &src, c.mask = &mask, c.dx = dx, c.dy = dy, c.w = w, c.h = h, c.sx = sx, c.sy = sy, c.mx = mx, c.my = my;
    gWatcher->Drawn(c);
  }
  if (dst.watchedOnly) return;
  const Clip c = ClipCopy(dst.img, dx, dy, w, h, src.img, sx, sy, &mask.img, mx, my);
  if (c.empty()) return;
  Touch(dst, c.dx, c.dy, c.w, c.h);
  const Pixels to(dst.img);
  const ConstPixels from(src.img);
  const uint8_t* opacity = OpacityOf(mask);
  const auto across = static_cast<qsizetype>(mask.img.width());
  for (int j = 0; j < c.h; ++j)
    MaskRow(to.Row(c.dy + j) + c.dx, from.Row(c.sy + j) + c.sx, opacity + (c.my + j) * across + c.mx, c.w);
}

void AlphaMaskOverPicture(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy,
                          const Surface& mask, int mx, int my, LayerCache& cache) {
  if (gWatcher) {
    DrawCall call = Call(DrawCall::Op::AlphaMask, dst);
    call.src = &src, call.mask = &mask, call.dx = dx, call.dy = dy, call.w = w, call.h = h;
    call.sx = sx, call.sy = sy, call.mx = mx, call.my = my;
    gWatcher->Drawn(call);
  }
  if (dst.watchedOnly) return;
  const Unwatched ownSteps;  // the calls below are this one's steps, not the game's
  const Clip c = ClipCopy(dst.img, dx, dy, w, h, src.img, sx, sy, &mask.img, mx, my);
  if (c.empty()) return;
  if (!Tracked(dst)) {
    AlphaMask(dst, dx, dy, w, h, src, sx, sy, mask, mx, my);
    return;
  }
  const std::array<int64_t, 11> key = {
      dst.picture.cacheKey(), src.img.cacheKey(), mask.img.cacheKey(), c.dx, c.dy, c.w, c.h, c.sx, c.sy, c.mx, c.my};
  if (cache.key != key) {
    Surface over;
    over.img = dst.picture.copy(c.dx, c.dy, c.w, c.h);
    AlphaMask(over, 0, 0, c.w, c.h, src, c.sx, c.sy, mask, c.mx, c.my);
    cache.result = over.img;
    cache.key = key;
  }
  const Pixels to(dst.img);
  const ConstPixels from(src.img), made(cache.result);
  const uint8_t* opacity = OpacityOf(mask);
  const auto across = static_cast<qsizetype>(mask.img.width());
  for (int j = 0; j < c.h; ++j) {
    const int row = c.dy + j;
    QRgb* out = to.Row(row) + c.dx;
    const QRgb* kept = made.Row(j);
    // The box's columns from first up to last have been drawn over this
    // frame; the rest still show the picture, where the layer always comes
    // out the same.
    const auto [changedFirst, changedLast] = dst.changed.rows[static_cast<size_t>(row)];
    const int first = std::clamp(changedFirst - c.dx, 0, c.w), last = std::clamp(changedLast + 1 - c.dx, first, c.w);
    std::copy(kept, kept + first, out);
    std::copy(kept + last, kept + c.w, out + last);
    if (first < last)
      MaskRow(out + first, from.Row(c.sy + j) + c.sx + first, opacity + (c.my + j) * across + c.mx + first,
              last - first);
  }
  Touch(dst, c.dx, c.dy, c.w, c.h);
}

namespace {

// Narrows [lo, hi] to the X where lowest <= c0 + slope * X <= highest.
void NarrowSpan(double c0, double slope, double lowest, double highest, double& lo, double& hi) {
  if (std::abs(slope) < 1e-12) {
    if (c0 < lowest || c0 > highest) hi = lo - 1;
    return;
  }
  double a = (lowest - c0) / slope, b = (highest - c0) / slope;
  if (a > b) std::swap(a, b);
  lo = std::max(lo, a);
  hi = std::min(hi, b);
}

}  // namespace

void Rotate(Surface& dst, int cx, int cy, int w, int h, const Surface& src, int sx, int sy, double angleDegrees,
            int32_t key, bool smooth) {
  if (gWatcher) {
    DrawCall c = Call(DrawCall::Op::Rotate, dst);
    c.src = &src, c.dx = cx, c.dy = cy, c.w = w, c.h = h, c.sx = sx, c.sy = sy;
    c.angle = angleDegrees, c.key = key, c.smooth = smooth;
    gWatcher->Drawn(c);
  }
  if (dst.watchedOnly) return;
  const double rad = angleDegrees * 3.14159265358979323846 / 180.0;
  const double sn = std::sin(rad), cs = std::cos(rad);
  const QRgb k = ToQRgb(key);
  const int reach = static_cast<int>(std::ceil(std::sqrt(double(w) * w + double(h) * h) / 2.0)) + 1;
  const int x0 = std::max(0, cx - reach), x1 = std::min(dst.Width() - 1, cx + reach);
  const int y0 = std::max(0, cy - reach), y1 = std::min(dst.Height() - 1, cy + reach);
  if (x0 > x1 || y0 > y1) return;
  Touch(dst, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  const double hw = w / 2.0, hh = h / 2.0;

  const Pixels to(dst.img);
  const ConstPixels from(src.img);
  // The part of the w x h box that lies on the source picture; taps outside it are holes.
  const int iLo = std::max(0, -sx), iHi = std::min(w, from.w - sx);
  const int jLo = std::max(0, -sy), jHi = std::min(h, from.h - sy);
  auto sourceAt = [&](int i, int j, QRgb& out) {
    if (i < iLo || j < jLo || i >= iHi || j >= jHi) return false;
    out = from.Row(sy + j)[sx + i] | kOpaque;
    return out != k;
  };

  for (int y = y0; y <= y1; ++y) {
    QRgb* out = to.Row(y);
    const double ry = y + 0.5 - cy;
    // Only pixels whose source point falls within half a pixel of the box
    // can take a colour; the span is found with a margin to spare, and every
    // pixel in it is worked out in full below.
    double lo = -1e9, hi = 1e9;
    NarrowSpan(ry * sn + hw, cs, -2.0, w + 2.0, lo, hi);
    NarrowSpan(ry * cs + hh, -sn, -2.0, h + 2.0, lo, hi);
    if (lo > hi) continue;
    const int xa = static_cast<int>(std::max<double>(x0, std::floor(lo + cx - 0.5) - 1));
    const int xb = static_cast<int>(std::min<double>(x1, std::ceil(hi + cx - 0.5) + 1));
    for (int x = xa; x <= xb; ++x) {
      const double rx = x + 0.5 - cx;
      // Back from the screen to the source: the inverse of a clockwise turn.
      const double u = rx * cs + ry * sn + hw;
      const double v = -rx * sn + ry * cs + hh;
      if (!smooth) {
        QRgb p;
        if (sourceAt(static_cast<int>(std::floor(u)), static_cast<int>(std::floor(v)), p)) out[x] = p;
        continue;
      }
      // Bilinear: key pixels count as holes, so edges blend into the scene.
      const double fu = u - 0.5, fv = v - 0.5;
      const int iu = static_cast<int>(std::floor(fu)), iv = static_cast<int>(std::floor(fv));
      const double au = fu - iu, av = fv - iv;
      double wsum = 0, r = 0, g = 0, b = 0;
      const double wts[4] = {(1 - au) * (1 - av), au * (1 - av), (1 - au) * av, au * av};
      const int di[4] = {0, 1, 0, 1}, dj[4] = {0, 0, 1, 1};
      for (int n = 0; n < 4; ++n) {
        QRgb p;
        if (wts[n] > 0 && sourceAt(iu + di[n], iv + dj[n], p)) {
          wsum += wts[n];
          r += wts[n] * qRed(p);
          g += wts[n] * qGreen(p);
          b += wts[n] * qBlue(p);
        }
      }
      if (wsum <= 0.02) continue;
      const QRgb colour = qRgb(HalfUp(r / wsum), HalfUp(g / wsum), HalfUp(b / wsum));
      out[x] = Mix(colour, out[x], static_cast<unsigned>(HalfUp(std::min(1.0, wsum) * 255)));
    }
  }
}

void BitBlt(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy) {
  if (gWatcher) {
    DrawCall c = Call(DrawCall::Op::BitBlt, dst);
    c.src = &src, c.dx = dx, c.dy = dy, c.w = w, c.h = h, c.sx = sx, c.sy = sy;
    gWatcher->Drawn(c);
  }
  if (dst.watchedOnly) return;
  const Clip c = ClipCopy(dst.img, dx, dy, w, h, src.img, sx, sy);
  if (c.empty()) return;
  Touch(dst, c.dx, c.dy, c.w, c.h);
  const Pixels to(dst.img);
  const ConstPixels from(src.img);
  for (int j = 0; j < c.h; ++j) std::copy_n(from.Row(c.sy + j) + c.sx, c.w, to.Row(c.dy + j) + c.dx);
}

void SetPixel(Surface& dst, int x, int y, int32_t colour) {
  if (gWatcher) {
    DrawCall c = Call(DrawCall::Op::SetPixel, dst);
    c.dx = x, c.dy = y, c.colour = colour;
    gWatcher->Drawn(c);
  }
  if (dst.watchedOnly) return;
  if (!Inside(dst.img, x, y)) return;
  Pixels(dst.img).Row(y)[x] = ToQRgb(colour);
  Touch(dst, x, y, 1, 1);
}

void Ellipse(Surface& dst, int left, int top, int right, int bottom) {
  if (gWatcher) {
    DrawCall c = Call(DrawCall::Op::Ellipse, dst);
    c.dx = left, c.dy = top, c.w = right, c.h = bottom;
    gWatcher->Drawn(c);
  }
  if (right - left < 2 || bottom - top < 2) {
    // A box this small holds just a dot or a short line.
    if (right > left && bottom > top) SetPixel(dst, left, top, dst.foreColour);
    return;
  }
  // (Only here: the dot above goes through SetPixel, which tells the watcher
  // of it whether or not the pixels are left alone.)
  if (dst.watchedOnly) return;
  // A one-pixel outline stays within a pixel of its box.
  Touch(dst, left - 2, top - 2, right - left + 4, bottom - top + 4);
  QPainter p(&dst.img);
  p.setPen(QPen(QColor(ToQRgb(dst.foreColour)), 1));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void Line(Surface& dst, int x1, int y1, int x2, int y2) {
  if (gWatcher) {
    DrawCall c = Call(DrawCall::Op::Line, dst);
    c.dx = x1, c.dy = y1, c.w = x2, c.h = y2;
    gWatcher->Drawn(c);
  }
  if (dst.watchedOnly) return;
  // Bresenham, leaving out the end point.
  const QRgb colour = ToQRgb(dst.foreColour);
  const int ddx = std::abs(x2 - x1), ddy = -std::abs(y2 - y1);
  const int stepX = x1 < x2 ? 1 : -1, stepY = y1 < y2 ? 1 : -1;
  int err = ddx + ddy;
  int x = x1, y = y1;
  const Pixels to(dst.img);
  Touch(dst, std::min(x1, x2), std::min(y1, y2), ddx + 1, -ddy + 1);
  while (x != x2 || y != y2) {
    if (x >= 0 && y >= 0 && x < to.w && y < to.h) to.Row(y)[x] = colour;
    const int e2 = 2 * err;
    if (e2 >= ddy) {
      err += ddy;
      x += stepX;
    }
    if (e2 <= ddx) {
      err += ddx;
      y += stepY;
    }
  }
}

void DrawTextCentred(Surface& dst, const std::string& text, int left, int top, int right, int bottom) {
  if (gWatcher) {
    DrawCall c = Call(DrawCall::Op::TextCentred, dst);
    c.dx = left, c.dy = top, c.w = right, c.h = bottom, c.text = text;
    gWatcher->Drawn(c);
  }
  if (dst.watchedOnly) return;
  // One line centred in the box: whatever its width, it stays well within
  // two font heights above and below the box's middle.
  const QFont& font = FontOf(dst).font;
  const int middle = top + (bottom - top) / 2, size = font.pixelSize();
  Touch(dst, 0, middle - 2 * size, dst.Width(), 4 * size);
  QPainter p(&dst.img);
  p.setFont(font);
  p.setPen(QColor(ToQRgb(dst.foreColour)));
  p.drawText(QRect(left, top, right - left, bottom - top), Qt::AlignCenter | Qt::TextSingleLine,
             QString::fromStdString(text));
}

void Print(Surface& dst, const std::string& text) {
  if (gWatcher) {
    DrawCall c = Call(DrawCall::Op::Print, dst);
    c.dx = dst.textX, c.dy = dst.textY, c.text = text;
    gWatcher->Drawn(c);
  }
  TextFont& font = FontOf(dst);
  if (dst.watchedOnly) {
    dst.textX = 0;
    dst.textY += font.height;
    return;
  }
  const LaidOut& line = LineOf(font, text);
  // The line lies between the text position and a line's height below it,
  // and along its advance; a line's height to spare all round.
  const int spare = font.height;
  Touch(dst, dst.textX - spare, dst.textY - spare, line.width + 2 * spare, 3 * spare);
  QPainter p(&dst.img);
  p.setPen(QColor(ToQRgb(dst.foreColour)));
  const QPointF at(dst.textX, dst.textY + font.ascent - line.ascent);
  for (const QGlyphRun& run : line.runs) p.drawGlyphRun(at, run);
  dst.textX = 0;
  dst.textY += font.height;
}

void Repeat(Surface& dst, const DrawCall& c) {
  const Unwatched repeated;
  using Op = DrawCall::Op;
  dst.fontPoints = c.fontPoints;
  dst.fontBold = c.fontBold;
  if (c.op != Op::SetPixel) dst.foreColour = c.colour;
  switch (c.op) {
    case Op::Clear: Clear(dst); break;
    case Op::FastMask: FastMask(dst, c.dx, c.dy, c.w, c.h, *c.src, c.sx, c.sy, *c.mask, c.mx, c.my); break;
    case Op::AlphaBlend: AlphaBlend(dst, c.dx, c.dy, c.w, c.h, *c.src, c.sx, c.sy, c.alpha, c.key, c.useKey); break;
    case Op::AlphaMask: AlphaMask(dst, c.dx, c.dy, c.w, c.h, *c.src, c.sx, c.sy, *c.mask, c.mx, c.my); break;
    case Op::Rotate: Rotate(dst, c.dx, c.dy, c.w, c.h, *c.src, c.sx, c.sy, c.angle, c.key, c.smooth); break;
    case Op::BitBlt: BitBlt(dst, c.dx, c.dy, c.w, c.h, *c.src, c.sx, c.sy); break;
    case Op::SetPixel: SetPixel(dst, c.dx, c.dy, c.colour); break;
    case Op::Ellipse: Ellipse(dst, c.dx, c.dy, c.w, c.h); break;
    case Op::Line: Line(dst, c.dx, c.dy, c.w, c.h); break;
    case Op::TextCentred: DrawTextCentred(dst, c.text, c.dx, c.dy, c.w, c.h); break;
    case Op::Print:
      dst.textX = c.dx;
      dst.textY = c.dy;
      Print(dst, c.text);
      break;
  }
}

int32_t PixelAt(const Surface& src, int x, int y) {
  if (!Inside(src.img, x, y)) return -1;
  return FromQRgb(ConstPixels(src.img).Row(y)[x]);
}

}  // namespace tw
