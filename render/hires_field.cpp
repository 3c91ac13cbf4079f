#include "render/hires_field.h"

#include <QFontMetrics>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

namespace tw {

namespace {

// Device pixels for a length of play field pixels.
int Scaled(int length, double scale) { return static_cast<int>(std::ceil(length * scale - 1e-9)); }

QFont TextFont(float points, bool bold, double scale) {
  QFont font(QStringLiteral("Comic Sans MS"));
  const int px = std::max(1, static_cast<int>(std::nearbyint(points * 96.0f / 72.0f)));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(px * scale))));
  font.setBold(bold);
  return font;
}

// The part of a w x h copy that lies inside the destination and the source
// (and the mask), as the 1x copies clip it.
struct Part {
  int dx, dy, sx, sy, w, h;
  bool empty() const { return w <= 0 || h <= 0; }
};

Part Clipped(const DrawCall& c, const QSize& dst, const QSize& src) {
  Part p{c.dx, c.dy, c.sx, c.sy, c.w, c.h};
  int offX = c.mx - c.sx, offY = c.my - c.sy;  // where the mask sits against the source
  auto trimLeft = [&p](int by) {
    if (by > 0) p.dx += by, p.sx += by, p.w -= by;
  };
  auto trimTop = [&p](int by) {
    if (by > 0) p.dy += by, p.sy += by, p.h -= by;
  };
  trimLeft(-p.dx);
  trimLeft(-p.sx);
  trimTop(-p.dy);
  trimTop(-p.sy);
  if (c.mask) {
    trimLeft(-(p.sx + offX));
    trimTop(-(p.sy + offY));
    p.w = std::min(p.w, c.mask->Width() - (p.sx + offX));
    p.h = std::min(p.h, c.mask->Height() - (p.sy + offY));
  }
  p.w = std::min({p.w, dst.width() - p.dx, src.width() - p.sx});
  p.h = std::min({p.h, dst.height() - p.dy, src.height() - p.sy});
  return p;
}

// The 1x keyed pictures are solid wherever the drawing covers half a pixel
// or more, and absent elsewhere: a soft glow or a see-through fill is
// either full colour or nothing. The large pictures follow that, keeping
// only a narrow soft step at their edges so they stay smooth.
void FirmUp(QImage& img) {
  for (int y = 0; y < img.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const int a = qAlpha(row[x]);
      if (a == 0 || a == 255) continue;
      const int firm = a >= 128 ? 255 : std::max(0, (a - 64) * 4);
      const QRgb plain = qUnpremultiply(row[x]);
      row[x] = qPremultiply(qRgba(qRed(plain), qGreen(plain), qBlue(plain), firm));
    }
  }
}

void Hints(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
}

}  // namespace

HiResField::HiResField(const Surfaces& g, std::string folder) : g_(g), folder_(std::move(folder)) {
  for (const PictureEntry& e : PictureList()) entries_[e.name] = e;
  auto name = [this](const Surface& s, const char* picture, bool mirrored = false) {
    names_[&s] = {picture, mirrored};
  };
  name(g.bbuffer, "bbuffer");
  for (size_t i = 0; i < 4; ++i) {
    const char* sheet = i < 2 ? "sprites0" : "sprites2";
    name(g.sprites[i], sheet, i % 2 == 1);
    name(g.spritedata[i], sheet, i % 2 == 1);
  }
  name(g.sh, "sh");
  name(g.shdata, "sh");
  name(g.shtop, "shtop");
  name(g.shtopdata, "shtop");
  name(g.engine, "engine");
  name(g.enginedata, "engine");
  name(g.nikpr, "nik");
  name(g.nik_el, "nik_el");
  name(g.eye, "eye");
  name(g.bo, "bo");
  name(g.harp, "harp");
  name(g.harhandl, "harhandl");
  name(g.harhandl_elec, "harhandl_elec");
  name(g.waves, "waves");
  name(g.glit, "glit");
  name(g.bomb[0], "bomb0");
  name(g.bomb[1], "bomb1");
  name(g.ex, "ex");
  name(g.fmask, "fmask");
  name(g.bar, "bar");
  SetDrawWatcher(this);
}

HiResField::~HiResField() { SetDrawWatcher(nullptr); }

HiResField::Twin* HiResField::TwinOf(const Surface* s) {
  if (s == &g_.bbuffer) return &field_;
  if (s == &g_.nik) return &nik_;
  if (s == &g_.panel) return &panel_;
  return nullptr;
}

void HiResField::SetScale(double scale) {
  if (scale == scale_) return;
  scale_ = scale;
  sources_.clear();
  masked_.clear();
  for (Twin* t : {&panel_, &nik_, &field_}) t->img = t->picture = QImage();
  if (scale_ == 1) return;
  field_.picture = DrawVectors("bbuffer", true);
  nik_.picture = DrawVectors("nik", false);
  panel_.picture = DrawVectors("panel", false);
  // Every picture now, so that none is drawn in the middle of play.
  for (const auto& [surface, name] : names_) Source(surface);
  // The sources first: the field's calls read the player and the bubbles
  // as they are now, which is as they were when the field was drawn.
  for (Twin* t : {&panel_, &nik_, &field_}) {
    t->img = t->picture.copy();
    for (const DrawCall& c : t->calls) Apply(*t, c);
  }
}

void HiResField::Drawn(const DrawCall& c) {
  Twin* twin = TwinOf(c.dst);
  if (!twin) return;
  // A wipe, or a copy over all of it, starts the surface afresh.
  const bool covers = c.op == DrawCall::Op::BitBlt && c.dx <= 0 && c.dy <= 0 && c.dx + c.w >= c.dst->Width() &&
                      c.dy + c.h >= c.dst->Height() && c.src != c.dst;
  if (c.op == DrawCall::Op::Clear || covers) twin->calls.clear();
  twin->calls.push_back(c);
  if (scale_ != 1) Apply(*twin, c);
}

QImage HiResField::DrawVectors(const std::string& name, bool opaque) const {
  const PictureEntry& e = entries_.at(name);
  QImage canvas(Scaled(e.width, scale_), Scaled(e.height, scale_), QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  if (opaque) {
    const auto colon = e.mode.find(':');
    const unsigned long rgb = colon == std::string::npos ? 0 : std::stoul(e.mode.substr(colon + 1), nullptr, 16);
    canvas.fill(QColor::fromRgb(static_cast<QRgb>(rgb)));
  }
  QPainter p(&canvas);
  Hints(p);
  p.scale(scale_, scale_);
  for (const auto& f : e.files) {
    QSvgRenderer svg(QString::fromStdString(folder_ + "/" + f));
    if (svg.isValid()) svg.render(&p, QRectF(0, 0, e.width, e.height));
  }
  p.end();
  if (!opaque) FirmUp(canvas);
  return canvas;
}

QImage HiResField::Upscaled(const Surface& s) const {
  return s.img.scaled(Scaled(s.Width(), scale_), Scaled(s.Height(), scale_), Qt::IgnoreAspectRatio,
                      Qt::SmoothTransformation);
}

const QImage& HiResField::Source(const Surface* s) {
  if (s == &g_.nik) return nik_.img;
  if (s == &g_.panel) return panel_.img;
  auto it = sources_.find(s);
  if (it != sources_.end()) return it->second;
  QImage img;
  const auto named = names_.find(s);
  if (named != names_.end()) {
    // A sheet and its copy for masked drawing share one large picture.
    for (const auto& [other, name] : names_)
      if (name == named->second && sources_.count(other)) return sources_[s] = sources_[other];
    const PictureEntry& e = entries_.at(named->second.first);
    img = DrawVectors(e.name, e.mode.rfind("opaque", 0) == 0);
    if (named->second.second) img = img.mirrored(true, false);
  } else {
    img = Upscaled(*s);
  }
  return sources_[s] = img;
}

const QImage& HiResField::Masked(const Surface* src, const Surface* mask) {
  const auto key = std::make_pair(src, mask);
  auto it = masked_.find(key);
  if (it != masked_.end()) return it->second;
  QImage colour = Source(src).convertToFormat(QImage::Format_ARGB32);
  const QImage opacity = Source(mask).scaled(colour.size()).convertToFormat(QImage::Format_ARGB32);
  QImage out(colour.size(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < out.height(); ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
    const QRgb* m = reinterpret_cast<const QRgb*>(opacity.constScanLine(y));
    QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const int a = (qRed(m[x]) + qGreen(m[x]) + qBlue(m[x])) / 3;
      o[x] = qPremultiply(qRgba(qRed(in[x]), qGreen(in[x]), qBlue(in[x]), a));
    }
  }
  return masked_[key] = out;
}

void HiResField::Apply(Twin& twin, const DrawCall& c) {
  using Op = DrawCall::Op;
  const double s = scale_;
  if (c.op == Op::Clear) {
    if (twin.img.size() == twin.picture.size() && !twin.img.isNull()) {
      std::copy_n(twin.picture.constBits(), twin.picture.sizeInBytes(), twin.img.bits());
    } else {
      twin.img = twin.picture.copy();
    }
    return;
  }
  if (c.op == Op::Ellipse && (c.w - c.dx < 2 || c.h - c.dy < 2)) return;  // drawn as the dot that follows

  // The source is read before the painter opens, so a picture is never drawn on while read.
  const QImage* src = nullptr;
  if (c.op == Op::AlphaMask) {
    src = &Masked(c.src, c.mask);
  } else if (c.src) {
    src = &Source(c.src);
  }
  QPainter p(&twin.img);
  Hints(p);
  const QColor colour(ToQRgb(c.colour));
  auto copy = [&](const Part& part) {
    p.drawImage(QRectF(part.dx * s, part.dy * s, part.w * s, part.h * s), *src,
                QRectF(part.sx * s, part.sy * s, part.w * s, part.h * s));
  };
  switch (c.op) {
    case Op::Clear: break;
    case Op::FastMask:
    case Op::AlphaMask: {
      const Part part = Clipped(c, c.dst->img.size(), c.src->img.size());
      if (!part.empty()) copy(part);
      break;
    }
    case Op::AlphaBlend: {
      DrawCall plain = c;
      plain.mask = nullptr;
      const Part part = Clipped(plain, c.dst->img.size(), c.src->img.size());
      if (part.empty()) break;
      p.setOpacity(c.alpha / 255.0);
      copy(part);
      break;
    }
    case Op::BitBlt: {
      const Part part = Clipped(c, c.dst->img.size(), c.src->img.size());
      if (part.empty()) break;
      p.setCompositionMode(QPainter::CompositionMode_Source);
      copy(part);
      break;
    }
    case Op::Rotate:
      // Turned about the picture's centre, which lands on (cx, cy).
      if (!c.smooth) p.setRenderHint(QPainter::SmoothPixmapTransform, false);
      p.translate(c.dx * s, c.dy * s);
      p.rotate(c.angle);
      p.drawImage(QRectF(-c.w * s / 2, -c.h * s / 2, c.w * s, c.h * s), *src,
                  QRectF(c.sx * s, c.sy * s, c.w * s, c.h * s));
      break;
    case Op::SetPixel: p.fillRect(QRectF(c.dx * s, c.dy * s, s, s), colour); break;
    case Op::Ellipse:
      p.setPen(QPen(colour, s));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QRectF((c.dx + 0.5) * s, (c.dy + 0.5) * s, (c.w - c.dx - 1) * s, (c.h - c.dy - 1) * s));
      break;
    case Op::Line:
      p.setPen(QPen(colour, s, Qt::SolidLine, Qt::SquareCap));
      p.drawLine(QPointF((c.dx + 0.5) * s, (c.dy + 0.5) * s), QPointF((c.w + 0.5) * s, (c.h + 0.5) * s));
      break;
    case Op::TextCentred:
      p.setFont(TextFont(c.fontPoints, c.fontBold, s));
      p.setPen(colour);
      p.drawText(QRectF(c.dx * s, c.dy * s, (c.w - c.dx) * s, (c.h - c.dy) * s), Qt::AlignCenter | Qt::TextSingleLine,
                 QString::fromStdString(c.text));
      break;
    case Op::Print: {
      // Placed by the 1x font's ascent, as the back buffer places it.
      const int ascent = QFontMetrics(TextFont(c.fontPoints, c.fontBold, 1)).ascent();
      p.setFont(TextFont(c.fontPoints, c.fontBold, s));
      p.setPen(colour);
      p.drawText(QPointF(c.dx * s, (c.dy + ascent) * s), QString::fromStdString(c.text));
      break;
    }
  }
}

}  // namespace tw
