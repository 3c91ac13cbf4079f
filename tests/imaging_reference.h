// The imaging layer's copies written the plain way, one pixel at a time
// through QImage's accessors, with nothing skipped. The tests hold the fast
// versions in render/imaging.cpp to exactly these pixels.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <string>

#include "render/imaging.h"

namespace tw::reference {

// ORed into each blended pixel so results compare equal whatever the source's alpha byte holds.
constexpr QRgb kOpaque = 0xFF000000u;

inline bool Inside(const QImage& img, int x, int y) { return x >= 0 && y >= 0 && x < img.width() && y < img.height(); }

struct Clip {
  int dx, dy, sx, sy, mx, my, w, h;
  bool empty() const { return w <= 0 || h <= 0; }
};

// Each negative origin trims the left or top by that amount and moves every origin by the same
// amount, so pixel pairs keep their match. The size is then cut at the right and bottom edges. For
// example dx = -3, sx = 2, w = 10 gives dx 0, sx 5, w 7; a 13-wide source caps w at 8, so it stays
// 7. A size that ends at zero or below is empty.
inline Clip ClipCopy(const QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy,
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

inline QRgb* Row(QImage& img, int y) { return reinterpret_cast<QRgb*>(img.scanLine(y)); }
inline const QRgb* Row(const QImage& img, int y) { return reinterpret_cast<const QRgb*>(img.constScanLine(y)); }

// Truncating per-channel average: opacity 255 gives the source, 0 the scene. Red 200 over 100 at
// 128 gives (25600 + 12700) / 255 = 150.
inline QRgb Mix(QRgb src, QRgb dst, unsigned a) {
  const unsigned na = 255 - a;
  const unsigned r = (qRed(src) * a + qRed(dst) * na) / 255;
  const unsigned g = (qGreen(src) * a + qGreen(dst) * na) / 255;
  const unsigned b = (qBlue(src) * a + qBlue(dst) * na) / 255;
  return kOpaque | (r << 16) | (g << 8) | b;
}

// Truncating mean of the three channels: white gives 255, black 0, and grey (120, 120, 120) gives
// 120.
inline unsigned Brightness(QRgb p) { return (qRed(p) + qGreen(p) + qBlue(p)) / 3; }

inline void FastMask(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy,
                     const Surface& mask, int mx, int my) {
  const Clip c = ClipCopy(dst.img, dx, dy, w, h, src.img, sx, sy, &mask.img, mx, my);
  if (c.empty()) return;
  for (int j = 0; j < c.h; ++j) {
    QRgb* out = Row(dst.img, c.dy + j) + c.dx;
    const QRgb* in = Row(src.img, c.sy + j) + c.sx;
    const QRgb* m = Row(mask.img, c.my + j) + c.mx;
    for (int i = 0; i < c.w; ++i)
      if (m[i] & 0x00FFFFFFu) out[i] = in[i];
  }
}

inline void AlphaBlend(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy, uint8_t alpha,
                       int32_t key, bool useKey) {
  const Clip c = ClipCopy(dst.img, dx, dy, w, h, src.img, sx, sy);
  if (c.empty()) return;
  const QRgb k = ToQRgb(key);
  for (int j = 0; j < c.h; ++j) {
    QRgb* out = Row(dst.img, c.dy + j) + c.dx;
    const QRgb* in = Row(src.img, c.sy + j) + c.sx;
    for (int i = 0; i < c.w; ++i) {
      // The key test forces the source opaque first, so a keyed pixel matches whatever its alpha
      // byte holds.
      if (useKey && (in[i] | kOpaque) == k) continue;
      out[i] = Mix(in[i], out[i], alpha);
    }
  }
}

inline void AlphaMask(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy,
                      const Surface& mask, int mx, int my) {
  const Clip c = ClipCopy(dst.img, dx, dy, w, h, src.img, sx, sy, &mask.img, mx, my);
  if (c.empty()) return;
  for (int j = 0; j < c.h; ++j) {
    QRgb* out = Row(dst.img, c.dy + j) + c.dx;
    const QRgb* in = Row(src.img, c.sy + j) + c.sx;
    const QRgb* m = Row(mask.img, c.my + j) + c.mx;
    for (int i = 0; i < c.w; ++i) {
      const unsigned a = Brightness(m[i]);
      // Skipping opacity 0 leaves the scene pixel untouched, alpha byte included, where Mix would
      // force it opaque.
      if (a != 0) out[i] = Mix(in[i], out[i], a);
    }
  }
}

inline void Rotate(Surface& dst, int cx, int cy, int w, int h, const Surface& src, int sx, int sy, double angleDegrees,
                   int32_t key, bool smooth) {
  const double rad = angleDegrees * 3.14159265358979323846 / 180.0;
  const double sn = std::sin(rad), cs = std::cos(rad);
  const QRgb k = ToQRgb(key);
  // Half the diagonal rounded up, plus one, bounds every pixel the turned rectangle can touch: 13
  // by 9 gives ceil(7.9) + 1 = 9, so the scan runs from cx - 9 to cx + 9, clamped to the scene.
  const int reach = static_cast<int>(std::ceil(std::sqrt(double(w) * w + double(h) * h) / 2.0)) + 1;
  const int x0 = std::max(0, cx - reach), x1 = std::min(dst.Width() - 1, cx + reach);
  const int y0 = std::max(0, cy - reach), y1 = std::min(dst.Height() - 1, cy + reach);
  const double hw = w / 2.0, hh = h / 2.0;

  // Fails outside the w by h rectangle, outside the source image, or on the key colour.
  auto sourceAt = [&](int i, int j, QRgb& out) {
    if (i < 0 || j < 0 || i >= w || j >= h) return false;
    const int px = sx + i, py = sy + j;
    if (!Inside(src.img, px, py)) return false;
    out = Row(src.img, py)[px] | kOpaque;
    return out != k;
  };

  for (int y = y0; y <= y1; ++y) {
    QRgb* out = Row(dst.img, y);
    // Works from pixel centres, so at angle 0 the rectangle lands centred on (cx, cy).
    const double ry = y + 0.5 - cy;
    for (int x = x0; x <= x1; ++x) {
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
      // A pixel covered by at most 0.02 of its weight leaves the scene as it is.
      if (wsum <= 0.02) continue;
      // The drawing code as it was: every value here is non-negative, so
      // adding a half and truncating rounds halves up, as intended.
      // NOLINTBEGIN(bugprone-incorrect-roundings)
      const QRgb colour =
          qRgb(static_cast<int>(r / wsum + 0.5), static_cast<int>(g / wsum + 0.5), static_cast<int>(b / wsum + 0.5));
      // The covered share becomes the opacity, so full coverage replaces the scene with the
      // averaged colour.
      out[x] = Mix(colour, out[x], static_cast<unsigned>(std::min(1.0, wsum) * 255 + 0.5));
      // NOLINTEND(bugprone-incorrect-roundings)
    }
  }
}

// One line of text drawn as text, its top left at the text position.
inline void Print(Surface& dst, const std::string& text) {
  QFont font(QStringLiteral("Comic Sans MS"));
  // drawText places the baseline, so the ascent is added to put the text's top at the text
  // position.
  font.setPixelSize(FontPixels(dst.fontPoints));
  font.setBold(dst.fontBold);
  const QFontMetrics metrics(font);
  QPainter p(&dst.img);
  p.setFont(font);
  p.setPen(QColor(ToQRgb(dst.foreColour)));
  p.drawText(dst.textX, dst.textY + metrics.ascent(), QString::fromStdString(text));
  // The next line starts at the left edge, one line height down, and the fast Print must leave the
  // same position.
  dst.textX = 0;
  dst.textY += metrics.height();
}

inline void BitBlt(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy) {
  const Clip c = ClipCopy(dst.img, dx, dy, w, h, src.img, sx, sy);
  if (c.empty()) return;
  // Whole rows are copied as they are, alpha byte included, with no keying or blending.
  for (int j = 0; j < c.h; ++j) std::copy_n(Row(src.img, c.sy + j) + c.sx, c.w, Row(dst.img, c.dy + j) + c.dx);
}

}  // namespace tw::reference
