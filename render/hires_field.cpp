#include "render/hires_field.h"

#include <sys/resource.h>

#include <QFontMetrics>
#include <QPainter>
#include <QRegion>
#include <QSvgRenderer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>

namespace tw {

namespace {

// Device pixels for a length of play field pixels.
int Scaled(int length, double scale) { return static_cast<int>(std::ceil(length * scale - 1e-9)); }

// The first device row (or column) of a play field row: row y covers
// DeviceRow(y) up to DeviceRow(y + 1).
int DeviceRow(int y, double scale) { return static_cast<int>(std::floor(y * scale + 1e-9)); }

// The device pixels a box of play field pixels covers.
QRect DeviceBox(const QRect& box, double scale) {
  const int x0 = DeviceRow(box.left(), scale), y0 = DeviceRow(box.top(), scale);
  return {x0, y0, Scaled(box.right() + 1, scale) - x0, Scaled(box.bottom() + 1, scale) - y0};
}

QFont TextFont(float points, bool bold, double scale) {
  QFont font(QStringLiteral("Comic Sans MS"));
  const int px = FontPixels(points);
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

// A picture drawn on a solid background of its own colour.
bool OpaqueMode(const PictureEntry& e) { return e.mode.rfind("opaque", 0) == 0; }

void Hints(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
}

bool WholePixels(double v) { return std::floor(v) == v; }

// A picture drawn from its vectors at `scale`.
QImage DrawVectors(const PictureEntry& e, bool opaque, double scale, const std::string& folder) {
  QImage canvas(Scaled(e.width, scale), Scaled(e.height, scale), QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  if (opaque) {
    const auto colon = e.mode.find(':');
    const unsigned long rgb = colon == std::string::npos ? 0 : std::stoul(e.mode.substr(colon + 1), nullptr, 16);
    canvas.fill(QColor::fromRgb(static_cast<QRgb>(rgb)));
  }
  DrawApart([&] {
    QPainter p(&canvas);
    Hints(p);
    p.scale(scale, scale);
    for (const auto& f : e.files) {
      std::string path = folder;
      path += '/';
      path += f;
      QSvgRenderer svg(QString::fromStdString(path));
      if (svg.isValid()) svg.render(&p, QRectF(0, 0, e.width, e.height));
    }
    p.end();
  });
  if (!opaque) FirmUp(canvas);
  return canvas;
}

// The columns from the first to the last that rows y - 1 to y + 1 cover
// between them, given each row's (first > last: none).
std::pair<int, int> StretchAround(const std::vector<std::pair<int, int>>& rows, int y, int width) {
  const int h = static_cast<int>(rows.size());
  int first = width, last = -1;
  for (int n = std::max(0, y - 1); n <= std::min(h - 1, y + 1); ++n) {
    first = std::min(first, rows[static_cast<size_t>(n)].first);
    last = std::max(last, rows[static_cast<size_t>(n)].second);
  }
  return {first, last};
}

// The first pixel in [first, last] where `a` and `b` differ (last + 1 if
// none), and the last (first - 1 if none). Most of a drawn-over stretch
// comes out as it was, so it is compared a block at a time.
constexpr int kCompareBlock = 16;

int FirstDifferent(const QRgb* a, const QRgb* b, int first, int last) {
  while (last - first + 1 >= kCompareBlock && std::memcmp(a + first, b + first, kCompareBlock * sizeof(QRgb)) == 0)
    first += kCompareBlock;
  while (first <= last && a[first] == b[first]) ++first;
  return first;
}

int LastDifferent(const QRgb* a, const QRgb* b, int first, int last) {
  while (last - first + 1 >= kCompareBlock &&
         std::memcmp(a + last - kCompareBlock + 1, b + last - kCompareBlock + 1, kCompareBlock * sizeof(QRgb)) == 0)
    last -= kCompareBlock;
  while (last >= first && a[last] == b[last]) --last;
  return last;
}

// One frame of a sheet, in the large picture's pixels, and on which sides
// other frames lie next to it.
struct Frame {
  QRectF box;
  bool above, below, before, after;
};

// Draws `from` of a picture into `to`. Pictures are drawn at the field's
// scale, so an unturned one (`to` and `from` the same size) is copied as it
// stands, its corners rounded to whole pixels: at a whole scale it lands
// exactly there, at any other within half a pixel. Qt's smooth path would
// resample it, blurring it by that fraction of a pixel at several times the
// cost (and handing the rows to threads of its own).
void DrawPicture(QPainter& p, const QRectF& to, const QImage& src, const QRectF& from, const Frame* frame = nullptr) {
  const QTransform& m = p.worldTransform();
  if (to.size() != from.size() || m.type() > QTransform::TxTranslate || !WholePixels(m.dx()) || !WholePixels(m.dy())) {
    p.drawImage(to, src, from);
    return;
  }
  auto whole = [](double v) { return static_cast<int>(std::nearbyint(v)); };
  const int x0 = whole(to.left()), y0 = whole(to.top());
  QRect target(x0, y0, whole(to.left() + to.width()) - x0, whole(to.top() + to.height()) - y0);
  QRect source(whole(from.left()), whole(from.top()), target.width(), target.height());
  // Between whole scales a frame's edge can fall inside a pixel of the large
  // sheet, which then holds some of the frame beside it too: such a row or
  // column is left out (a frame's edges are clear), not shown as a line.
  if (frame) {
    const QRectF& f = frame->box;
    constexpr double kTiny = 1e-9;
    const int left = frame->before && source.left() < f.left() - kTiny ? 1 : 0;
    const int top = frame->above && source.top() < f.top() - kTiny ? 1 : 0;
    const int right = frame->after && source.right() + 1 > f.right() + kTiny ? 1 : 0;
    const int bottom = frame->below && source.bottom() + 1 > f.bottom() + kTiny ? 1 : 0;
    source.adjust(left, top, -right, -bottom);
    target.adjust(left, top, -right, -bottom);
  }
  // Rounding may reach a pixel past the picture's edge: that pixel is left out.
  const QRect inside = source & src.rect();
  target.adjust(inside.left() - source.left(), inside.top() - source.top(), inside.right() - source.right(),
                inside.bottom() - source.bottom());
  if (inside.isEmpty()) return;
  const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
  if (smooth) p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(target.topLeft(), src, inside);
  if (smooth) p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// Whether the call draws the same pixels inside a box whether or not it is
// cut to that box: an unturned picture copied as it stands.
bool Cuttable(const DrawCall& c) { return TraitsOf(c.op).copy; }

// Where a call draws on the large field, in play field pixels. A picture
// copied as it stands lands on whole device pixels inside the box of its
// ink, `ink` (its corners rounded), so it takes no spare; anything else
// reaches its box (for words, `words`) with two pixels to spare for smooth
// edges.
QRect Reach(const DrawCall& c, const QRect& whole, const QRect& words, const QRect& ink) {
  using Op = DrawCall::Op;
  QRect box;
  switch (c.op) {
    case Op::Clear: return {};  // a wipe
    case Op::FastMask:
    case Op::AlphaBlend:
    case Op::AlphaMask:
    case Op::BitBlt: return ink & whole;
    case Op::Line:
    case Op::Ellipse:  // corner to corner, as a line is end to end
      box = QRect(QPoint(std::min(c.dx, c.w), std::min(c.dy, c.h)), QPoint(std::max(c.dx, c.w), std::max(c.dy, c.h)));
      break;
    case Op::Rotate: {
      const int r = static_cast<int>(std::ceil(std::hypot(c.w, c.h) / 2));
      box = QRect(c.dx - r, c.dy - r, 2 * r + 1, 2 * r + 1);
      break;
    }
    case Op::SetPixel: box = QRect(c.dx, c.dy, 1, 1); break;
    case Op::TextCentred:
    case Op::Print: box = words; break;
  }
  return box.adjusted(-2, -2, 2, 2) & whole;
}

}  // namespace

// How much a window's new pictures give way to everything else.
constexpr int kPicturesNice = 10;

// A picture without vectors (a mask, a surface the game fills) at `scale`.
QImage UpscaledImage(const QImage& img, double scale) {
  return img.scaled(Scaled(img.width(), scale), Scaled(img.height(), scale), Qt::IgnoreAspectRatio,
                    Qt::SmoothTransformation);
}

// `colour` with each pixel's opacity the brightness of `mask`.
QImage MaskedImage(const QImage& source, const QImage& mask) {
  const QImage colour = source.convertToFormat(QImage::Format_ARGB32);
  const QImage opacity = mask.scaled(colour.size()).convertToFormat(QImage::Format_ARGB32);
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
  return out;
}

// Every picture the field needs at one scale, drawn on threads of its own.
// It holds copies of all it reads, so the field may drop it at any time.
struct HiResField::ScaleJob {
  double scale = 1;
  std::string folder;
  std::vector<std::pair<PictureEntry, bool>> wanted;  // and drawn on a solid background
  std::vector<std::string> mirrored;                  // of those, the ones also wanted turned left to right
  std::vector<QImage> drawn;                          // by `wanted`
  std::map<std::string, QImage> mirrors;
  // The rest of what moving to the scale takes, made here too so that the
  // window does not wait for it: copies of the field's, the player's and
  // the bubbles' pictures to draw on, ...
  size_t spareCores = 1;  // left to the game's frames
  bool makeBlanks = true;
  std::array<QImage, 3> blanks;
  // ... the sources without vectors, from their 1x pictures as they were
  // when the scale was asked for (the surface is a name here, never read),
  std::vector<std::pair<const Surface*, QImage>> plain;
  std::vector<QImage> upscaled;  // by `plain`
  // ... and the masked sources of the frame's AlphaMask copies then, each
  // made from two large sources: a picture of `wanted` (turned or not) or
  // one of `plain`.
  struct Large {
    int wanted = -1;
    bool mirrored = false;
    int plain = -1;
  };
  struct MaskedPair {
    const Surface *src, *mask;
    Large colour, opacity;
  };
  std::vector<MaskedPair> pairs;
  std::vector<QImage> masked;  // by `pairs`
  std::atomic<bool> cancelled{false};
  std::atomic<bool> done{false};
  std::thread thread;

  void Run() {
    // For a window the frames come first: its pictures take what time the
    // game and the display leave (on Linux a thread's niceness is its own,
    // and the helpers below take it from this one).
    if (spareCores > 0) setpriority(PRIO_PROCESS, 0, kPicturesNice);
    // The pictures do not depend on one another: they are drawn side by
    // side, the largest first, on all cores but the spare ones, as long as
    // the job is wanted.
    drawn.resize(wanted.size());
    std::atomic<size_t> next{0};
    auto work = [this, &next] {
      for (size_t i; !cancelled && (i = next++) < wanted.size();)
        drawn[i] = DrawVectors(wanted[i].first, wanted[i].second, scale, folder);
    };
    const size_t cores = std::max(2u, std::thread::hardware_concurrency());
    const size_t threads = std::clamp<size_t>(cores - spareCores, 1, std::min<size_t>(8, wanted.size()));
    std::vector<std::thread> helpers;
    for (size_t k = 0; k < threads; ++k) helpers.push_back(PicturesOnlyThread(work));
    for (std::thread& t : helpers) t.join();
    for (const std::string& name : mirrored) {
      if (cancelled) break;
      for (size_t i = 0; i < wanted.size(); ++i)
        if (wanted[i].first.name == name) mirrors[name] = drawn[i].mirrored(true, false);
    }
    for (size_t i = 0; i < 3 && makeBlanks && !cancelled; ++i) blanks[i] = drawn[i].copy();
    for (size_t i = 0; i < plain.size() && !cancelled; ++i) upscaled.push_back(UpscaledImage(plain[i].second, scale));
    auto large = [this](const Large& l) -> const QImage& {
      if (l.plain >= 0) return upscaled[static_cast<size_t>(l.plain)];
      const size_t i = static_cast<size_t>(l.wanted);
      return l.mirrored ? mirrors.at(wanted[i].first.name) : drawn[i];
    };
    for (size_t i = 0; i < pairs.size() && !cancelled; ++i)
      masked.push_back(MaskedImage(large(pairs[i].colour), large(pairs[i].opacity)));
    done = true;
  }
};

HiResField::HiResField(Surfaces& g, std::string folder) : g_(g), folder_(std::move(folder)) {
  for (const PictureEntry& e : PictureList()) entries_[e.name] = e;
  // Every surface that shows a picture is drawn from its vectors; masks and
  // made surfaces are their 1x pixels made larger.
  for (const SurfaceEntry& e : SurfaceTable())
    if (auto shown = PictureShownBy(e); !shown.first.empty()) names_[&e.of(g)] = std::move(shown);
  SetDrawWatcher(this);
}

HiResField::~HiResField() {
  SetDrawWatcher(nullptr);
  if (job_) Drop(std::move(job_));
  JoinDropped(true);
  BackBufferAsDrawn();
}

HiResField::Twin* HiResField::TwinOf(const Surface* s) {
  if (s == &g_.bbuffer) return &field_;
  if (s == &g_.nik) return &nik_;
  if (s == &g_.panel) return &panel_;
  return nullptr;
}

void HiResField::SetScale(double scale) { NewScale(scale, false); }

void HiResField::AskScale(double scale) { NewScale(scale, true); }

void HiResField::NewScale(double scale, bool meanwhile) {
  JoinDropped(false);
  if (!meanwhile && job_) Drop(std::move(job_));
  if (job_ ? scale == job_->scale : scale == scale_) return;
  if (job_) Drop(std::move(job_));
  if (scale == scale_) return;  // back to the scale the field is drawn at
  if (scale == 1) {
    BackTo1x();
    return;
  }
  auto job = std::make_unique<ScaleJob>();
  job->scale = scale;
  job->folder = folder_;
  // The field's, the player's and the bubbles' pictures come first; the
  // others are drawn largest first.
  const std::vector<std::pair<std::string, bool>> twins = {{"bbuffer", true}, {"nik", false}, {"panel", false}};
  std::vector<std::pair<std::string, bool>> wanted;
  for (const auto& [surface, named] : names_) {
    const PictureEntry& e = entries_.at(named.first);
    wanted.emplace_back(e.name, OpaqueMode(e));
    if (named.second) job->mirrored.push_back(e.name);
  }
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  std::erase_if(wanted, [&twins](const auto& w) { return std::find(twins.begin(), twins.end(), w) != twins.end(); });
  std::sort(job->mirrored.begin(), job->mirrored.end());
  job->mirrored.erase(std::unique(job->mirrored.begin(), job->mirrored.end()), job->mirrored.end());
  auto area = [this](const std::pair<std::string, bool>& w) {
    const PictureEntry& e = entries_.at(w.first);
    return int64_t{e.width} * e.height;
  };
  std::stable_sort(wanted.begin(), wanted.end(), [&](const auto& a, const auto& b) { return area(a) > area(b); });
  wanted.insert(wanted.begin(), twins.begin(), twins.end());
  for (const auto& [name, opaque] : wanted) job->wanted.emplace_back(entries_.at(name), opaque);
  // The sources the frame on show reads that have no vectors, and its masked copies.
  auto large = [&](const Surface* s) -> std::optional<ScaleJob::Large> {
    if (TwinOf(s)) return std::nullopt;
    if (const auto named = names_.find(s); named != names_.end()) {
      const auto at = std::find(wanted.begin(), wanted.end(),
                                std::make_pair(named->second.first, OpaqueMode(entries_.at(named->second.first))));
      return ScaleJob::Large{static_cast<int>(at - wanted.begin()), named->second.second, -1};
    }
    for (size_t i = 0; i < job->plain.size(); ++i)
      if (job->plain[i].first == s) return ScaleJob::Large{-1, false, static_cast<int>(i)};
    job->plain.emplace_back(s, s->img);
    return ScaleJob::Large{-1, false, static_cast<int>(job->plain.size() - 1)};
  };
  // Only a window's scale has the rest made ahead: SetScale leaves it to be
  // made as the field needs it, the plain way, and so shows what the
  // window's way must come to. It also takes every core.
  job->makeBlanks = meanwhile;
  job->spareCores = meanwhile ? 1 : 0;
  for (const Twin* t : {&field_, &nik_, &panel_}) {
    if (!meanwhile) break;
    for (const DrawCall& c : t->calls) {
      if (c.src) large(c.src);
      if (c.op != DrawCall::Op::AlphaMask || !c.src || !c.mask) continue;
      const auto colour = large(c.src), opacity = large(c.mask);
      const bool known = std::any_of(job->pairs.begin(), job->pairs.end(),
                                     [&c](const auto& p) { return p.src == c.src && p.mask == c.mask; });
      if (colour && opacity && !known) job->pairs.push_back({c.src, c.mask, *colour, *opacity});
    }
  }
  if (!meanwhile) {
    job->Run();
    TakeUp(*job);
    return;
  }
  ScaleJob* running = job.get();
  job->thread = std::thread([running] { running->Run(); });
  job_ = std::move(job);
}

bool HiResField::Poll() {
  JoinDropped(false);
  if (!job_ || !job_->done) return false;
  WaitForScale();
  return true;
}

void HiResField::WaitForScale() {
  if (!job_) return;
  std::unique_ptr<ScaleJob> job = std::move(job_);
  if (job->thread.joinable()) job->thread.join();
  TakeUp(*job);
}

void HiResField::WaitForPictures() {
  if (job_ && job_->thread.joinable()) job_->thread.join();
}

void HiResField::Drop(std::unique_ptr<ScaleJob> job) {
  job->cancelled = true;
  dropped_.push_back(std::move(job));
}

void HiResField::JoinDropped(bool wait) {
  std::erase_if(dropped_, [wait](const std::unique_ptr<ScaleJob>& job) {
    if (!wait && !job->done) return false;
    if (job->thread.joinable()) job->thread.join();
    return true;
  });
}

void HiResField::ForgetScale() {
  for (Twin* t : {&panel_, &nik_, &field_}) {
    Finish(*t);
    t->img = t->picture = QImage();
  }
  sources_.clear();
  masked_.clear();
  inks_.clear();
  layers_.clear();
  fonts_.clear();
  words_.clear();
  reads_.clear();
}

void HiResField::BackTo1x() {
  scale_ = 1;
  ForgetScale();
  BackBufferAsDrawn();
}

void HiResField::TakeUp(ScaleJob& job) {
  scale_ = job.scale;
  ForgetScale();
  for (size_t i = 0; i < job.wanted.size(); ++i)
    vectors_[{job.wanted[i].first.name, job.wanted[i].second}] = std::move(job.drawn[i]);
  mirrors_ = std::move(job.mirrors);
  field_.picture = vectors_.at({"bbuffer", true});
  nik_.picture = vectors_.at({"nik", false});
  panel_.picture = vectors_.at({"panel", false});
  g_.bbuffer.watchedOnly = true;
  for (const auto& [surface, name] : names_) Source(surface);
  vectors_.clear();
  mirrors_.clear();
  // What the job made of the 1x pictures is taken where they are still as
  // it saw them.
  auto asSeen = [this, &job](const Surface* s) {
    if (names_.count(s)) return true;
    for (const auto& [surface, img] : job.plain)
      if (surface == s) return s->img.cacheKey() == img.cacheKey();
    return false;
  };
  for (size_t i = 0; i < job.upscaled.size(); ++i)
    if (asSeen(job.plain[i].first)) sources_[job.plain[i].first] = std::move(job.upscaled[i]);
  for (size_t i = 0; i < job.masked.size(); ++i)
    if (asSeen(job.pairs[i].src) && asSeen(job.pairs[i].mask))
      masked_[{job.pairs[i].src, job.pairs[i].mask}] = std::move(job.masked[i]);
  // The sources first: the field's calls read the player and the bubbles
  // as they are now, which is as they were when the field was drawn.
  for (auto [t, blank] : {std::make_pair(&panel_, &job.blanks[2]), std::make_pair(&nik_, &job.blanks[1])}) {
    t->img = blank->size() == t->picture.size() ? std::move(*blank) : t->picture.copy();
    for (const DrawCall& c : t->calls) Apply(*t, c);
  }
  DrawWhole(std::move(job.blanks[0]));
}

const QImage& HiResField::Shown() { return scale_ == 1 ? g_.bbuffer.img : Field(); }

const QImage& HiResField::Field() {
  CatchUp();
  Finish(field_);
  return field_.img;
}

void HiResField::Drawn(const DrawCall& c) {
  Twin* twin = TwinOf(c.dst);
  if (!twin) return;
  // A wipe, or a copy over all of it, starts the surface afresh.
  const bool covers = c.op == DrawCall::Op::BitBlt && c.dx <= 0 && c.dy <= 0 && c.dx + c.w >= c.dst->Width() &&
                      c.dy + c.h >= c.dst->Height() && c.src != c.dst;
  if (c.op == DrawCall::Op::Clear || covers) {
    twin->calls.clear();
    if (twin == &field_) reads_.clear();
  }
  twin->calls.push_back(c);
  if (twin == &field_) ++version_;
  if (twin == &field_ && c.op == DrawCall::Op::Clear) {
    ++frames_;
    if (Tracked(*c.dst)) {
      before_ = c.dst->changed.rows;
    } else {
      before_.clear();
    }
  }
  if (scale_ == 1) return;
  if (twin != &field_) {
    Apply(*twin, c);
    return;
  }
  // The field is drawn when it is next asked for; a call that reads the
  // player or the bubbles keeps them as they are now (drawing on them later
  // gives them a buffer of their own, leaving this one as it was).
  if (Twin* read = TwinOf(c.src); read && read != &field_) {
    reads_.resize(field_.calls.size());
    reads_.back() = Source(c.src);
  }
}

QRect HiResField::WordsBox(const DrawCall& c) {
  using Op = DrawCall::Op;
  if (!TraitsOf(c.op).words) return {};
  const auto& [font, ascent] = FontOf(c);
  const double s = scale_;
  // Measured once per line of words and font (the same few lines come back frame after frame).
  auto key = std::make_tuple(c.fontPoints, c.fontBold, c.text);
  auto it = words_.find(key);
  if (it == words_.end()) {
    if (words_.size() >= 256) words_.clear();
    const QFontMetricsF m(font);
    const QString text = QString::fromStdString(c.text);
    const QRectF ink = m.boundingRect(text);  // about the start of the baseline, device pixels
    const double advance = m.horizontalAdvance(text);
    const std::array<double, 5> measured = {
        advance / s, std::min(0.0, ink.left()) / s, std::max({0.0, ink.right(), advance}) / s,
        std::max(m.ascent(), -ink.top()) / s, std::max(m.descent(), ink.bottom()) / s};
    it = words_.emplace(std::move(key), measured).first;
  }
  const auto [advance, left, right, up, down] = it->second;  // play field pixels
  double start = c.dx, top = c.dy + ascent - up, bottom = c.dy + ascent + down;
  if (c.op == Op::TextCentred) {
    start = (c.dx + c.w) / 2.0 - advance / 2;
    const double middle = (c.dy + c.h) / 2.0;
    top = middle - (up + down);
    bottom = middle + (up + down);
  }
  const int em = FontPixels(c.fontPoints);
  const QRect box(QPoint(static_cast<int>(std::floor(start + left)) - em, static_cast<int>(std::floor(top)) - em),
                  QPoint(static_cast<int>(std::ceil(start + right)) + em, static_cast<int>(std::ceil(bottom)) + em));
  // Centred words are cut to their box.
  return c.op == Op::TextCentred ? box & QRect(QPoint(c.dx, c.dy), QPoint(c.w, c.h)) : box;
}

QRect HiResField::ReachOf(const DrawCall& c) {
  const QRect whole(0, 0, g_.bbuffer.Width(), g_.bbuffer.Height());
  return Reach(c, whole, WordsBox(c), InkOf(c));
}

QRect HiResField::InkOf(const DrawCall& c) {
  const QRect box(c.dx, c.dy, c.w, c.h);
  if (!Keyed(c) || scale_ == 1 || TwinOf(c.src) || TwinOf(c.mask)) return box;
  const QImage& large = c.op == DrawCall::Op::AlphaMask ? Masked(c.src, c.mask) : Source(c.src);
  if (!large.hasAlphaChannel()) return box;
  const std::array<int64_t, 5> key = {large.cacheKey(), c.sx, c.sy, c.w, c.h};
  auto it = inks_.find(key);
  if (it == inks_.end()) {
    // The frame's pixels that are not clear, in device pixels, then the play
    // field pixels they lie in with one to spare all round (a frame drawn
    // between whole device pixels spreads by one).
    const double s = scale_;
    const QRect frame = DeviceBox(QRect(c.sx, c.sy, c.w, c.h), s) & large.rect();
    int left = frame.right() + 1, right = frame.left() - 1, top = frame.bottom() + 1, bottom = frame.top() - 1;
    const QImage argb = large.format() == QImage::Format_ARGB32_Premultiplied
                            ? large
                            : large.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = frame.top(); y <= frame.bottom(); ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
      for (int x = frame.left(); x <= frame.right(); ++x) {
        if (qAlpha(row[x]) == 0) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    QRect ink;  // relative to the frame's top left, in play field pixels
    if (left <= right)
      ink = QRect(
          QPoint(static_cast<int>(std::floor(left / s)) - c.sx - 1, static_cast<int>(std::floor(top / s)) - c.sy - 1),
          QPoint(static_cast<int>(std::floor(right / s)) - c.sx + 1,
                 static_cast<int>(std::floor(bottom / s)) - c.sy + 1));
    it = inks_.emplace(key, ink).first;
  }
  return it->second.isEmpty() ? QRect() : it->second.translated(c.dx, c.dy) & box;
}

std::vector<QRect> HiResField::CallsChanged(const std::vector<DrawCall>& was, const std::vector<DrawCall>& now) {
  // A pixel comes out the same when the calls that reach it are the same,
  // in the same order. The calls the two frames share in order (their
  // longest common run) are matched; only where the others reach can the
  // frame differ. The player and the bubbles are drawn first on surfaces of
  // their own, so calls that read those count as changed whatever they say.
  auto same = [this](const DrawCall& a, const DrawCall& b) { return a == b && !TwinOf(a.src) && !TwinOf(a.mask); };
  const size_t n = was.size(), m = now.size();
  std::vector<bool> keptWas(n), keptNow(m);
  size_t head = 0, tail = 0;
  while (head < n && head < m && same(was[head], now[head])) keptWas[head] = keptNow[head] = true, ++head;
  while (tail < n - head && tail < m - head && same(was[n - 1 - tail], now[m - 1 - tail]))
    keptWas[n - 1 - tail] = keptNow[m - 1 - tail] = true, ++tail;
  // The middles: the common run's length from each pair of places on.
  const size_t a = n - head - tail, b = m - head - tail;
  std::vector<uint16_t> run((a + 1) * (b + 1), 0);
  auto at = [&](size_t i, size_t j) -> uint16_t& { return run[i * (b + 1) + j]; };
  for (size_t i = a; i-- > 0;)
    for (size_t j = b; j-- > 0;)
      at(i, j) = same(was[head + i], now[head + j]) ? static_cast<uint16_t>(at(i + 1, j + 1) + 1)
                                                    : std::max(at(i + 1, j), at(i, j + 1));
  for (size_t i = 0, j = 0; i < a && j < b;) {
    if (same(was[head + i], now[head + j])) {
      keptWas[head + i] = keptNow[head + j] = true;
      ++i, ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      ++i;
    } else {
      ++j;
    }
  }
  std::vector<QRect> boxes;
  for (size_t i = 0; i < n; ++i)
    if (!keptWas[i]) boxes.push_back(ReachOf(was[i]));
  for (size_t j = 0; j < m; ++j)
    if (!keptNow[j]) boxes.push_back(ReachOf(now[j]));
  boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](const QRect& r) { return r.isEmpty(); }), boxes.end());
  return boxes;
}

std::vector<QRect> HiResField::Damage() {
  const Surface& buffer = g_.bbuffer;
  const QRect whole(0, 0, buffer.Width(), buffer.Height());
  const bool next = frames_ == shownFrames_ + 1;
  shownFrames_ = frames_;
  if (scale_ != 1) {
    shown_ = QImage();
    CatchUp();
    std::vector<QRect> boxes =
        next && !shownCalls_.empty() ? CallsChanged(shownCalls_, field_.calls) : std::vector<QRect>{whole};
    shownCalls_ = field_.calls;
    return boxes;
  }
  shownCalls_.clear();
  if (!Tracked(buffer) || before_.size() != buffer.changed.rows.size()) {
    shown_ = QImage();
    return {whole};
  }
  // At 1x the window shows the back buffer itself. A pixel can differ from
  // the last frame's only where this frame or that one drew; of that, only
  // the pixels that came out different are shown again. Most of a frame
  // comes out as it was (the sea behind a creature that has not moved, the
  // waves between their steps).
  if (!next || shown_.size() != whole.size() || shown_.format() != buffer.img.format()) {
    shown_ = buffer.img.copy();
    return {whole};
  }
  const auto& now = buffer.changed.rows;
  const int h = static_cast<int>(now.size()), w = buffer.Width();
  std::vector<std::pair<int, int>> changed(static_cast<size_t>(h));
  const qsizetype stride = buffer.img.bytesPerLine() / 4;
  const QRgb* live = reinterpret_cast<const QRgb*>(buffer.img.constBits());
  QRgb* was = reinterpret_cast<QRgb*>(shown_.bits());
  for (int y = 0; y < h; ++y) {
    auto& [first, last] = changed[static_cast<size_t>(y)];
    first = std::min(now[static_cast<size_t>(y)].first, before_[static_cast<size_t>(y)].first);
    last = std::max(now[static_cast<size_t>(y)].second, before_[static_cast<size_t>(y)].second);
    const QRgb* a = live + y * stride;
    QRgb* b = was + y * stride;
    first = FirstDifferent(a, b, first, last);
    last = LastDifferent(a, b, first, last);
    if (first <= last) {
      std::copy(a + first, a + last + 1, b + first);
    } else {
      first = w, last = -1;  // came out the same: nothing for its neighbours to take in
    }
  }
  // Each row's stretch takes in its neighbours' and a pixel either side;
  // rows with the same stretch make one box.
  std::vector<QRect> boxes;
  for (int y = 0; y < h; ++y) {
    const auto [first, last] = StretchAround(changed, y, w);
    if (first > last) continue;
    const QRect row(QPoint(std::max(0, first - 1), y), QPoint(std::min(w - 1, last + 1), y));
    if (!boxes.empty() && boxes.back().bottom() == y - 1 && boxes.back().left() == row.left() &&
        boxes.back().right() == row.right()) {
      boxes.back().setBottom(y);
    } else {
      boxes.push_back(row);
    }
  }
  return boxes;
}

QPainter& HiResField::PainterOf(Twin& twin) {
  if (!twin.painter) {
    twin.painter = std::make_unique<QPainter>(&twin.img);
    Hints(*twin.painter);
  }
  return *twin.painter;
}

void HiResField::Finish(Twin& twin) {
  if (twin.painter) twin.painter->end();
  twin.painter.reset();
}

void HiResField::DrawWhole(QImage blank) {
  Twin& t = field_;
  Finish(t);
  t.img = blank.size() == t.picture.size() ? std::move(blank) : t.picture.copy();
  for (size_t i = 0; i < t.calls.size(); ++i) Apply(t, t.calls[i], ReadBy(i));
  drawnCalls_ = t.calls;
  drawnVersion_ = version_;
}

void HiResField::BackBufferAsDrawn() {
  Surface& b = g_.bbuffer;
  if (!b.watchedOnly) return;
  b.watchedOnly = false;
  // The calls change the text state as they go; the game's stays as it is.
  const float points = b.fontPoints;
  const bool bold = b.fontBold;
  const int32_t colour = b.foreColour;
  const int x = b.textX, y = b.textY;
  RepeatFrame(b);
  b.fontPoints = points;
  b.fontBold = bold;
  b.foreColour = colour;
  b.textX = x;
  b.textY = y;
}

void HiResField::RepeatFrame(Surface& on) const {
  DrawCall wipe;
  wipe.op = DrawCall::Op::Clear;
  Repeat(on, wipe);
  for (const DrawCall& c : field_.calls) Repeat(on, c);
}

QImage HiResField::DrawnAt1x() const {
  const Surface& b = g_.bbuffer;
  if (!b.watchedOnly) return b.img;
  Surface copy = b;
  copy.watchedOnly = false;
  RepeatFrame(copy);
  return copy.img;
}

const QImage* HiResField::ReadBy(size_t call) const {
  return call < reads_.size() && !reads_[call].isNull() ? &reads_[call] : nullptr;
}

void HiResField::CatchUp() {
  if (scale_ == 1 || drawnVersion_ == version_) return;
  Redraw(CallsChanged(drawnCalls_, field_.calls));
  drawnCalls_ = field_.calls;
  drawnVersion_ = version_;
}

void HiResField::Redraw(const std::vector<QRect>& boxes) {
  Twin& t = field_;
  const double s = scale_;
  const QRect device = t.img.rect();
  auto toDevice = [s, &device](const QRect& box) { return DeviceBox(box, s) & device; };
  QRegion region;
  for (const QRect& box : boxes) region += toDevice(box);
  if (region.isEmpty()) return;
  // Pictures copied as they stand come out the same cut to a box; lines,
  // ellipses, turned pictures, dots and words may not (their smooth edges
  // are worked out from the cut). Where one of those meets the region, all
  // it reaches is drawn again, and it is drawn whole.
  const size_t n = t.calls.size();
  std::vector<QRect> reach(n);
  for (size_t i = 0; i < n; ++i) reach[i] = toDevice(ReachOf(t.calls[i]));
  std::vector<bool> drawnWhole(n);
  for (bool grew = true; grew;) {
    grew = false;
    for (size_t i = 0; i < n; ++i)
      if (!drawnWhole[i] && !Cuttable(t.calls[i]) && !reach[i].isEmpty() && region.intersects(reach[i])) {
        drawnWhole[i] = true;
        region += reach[i];
        grew = true;
      }
  }
  Finish(t);
  const qsizetype toStride = t.img.bytesPerLine() / 4, fromStride = t.picture.bytesPerLine() / 4;
  QRgb* to = reinterpret_cast<QRgb*>(t.img.bits());
  const QRgb* from = reinterpret_cast<const QRgb*>(t.picture.constBits());
  for (const QRect& r : region)
    for (int row = r.top(); row <= r.bottom(); ++row)
      std::copy(from + row * fromStride + r.left(), from + row * fromStride + r.right() + 1,
                to + row * toStride + r.left());
  QPainter& p = PainterOf(t);
  for (size_t i = 0; i < n; ++i) {
    const DrawCall& c = t.calls[i];
    if (c.op == DrawCall::Op::Clear || !region.intersects(reach[i])) continue;
    if (drawnWhole[i]) {
      Apply(t, c, ReadBy(i));
      continue;
    }
    for (const QRect& r : region) {
      if (!r.intersects(reach[i])) continue;
      p.setClipRect(r);
      Apply(t, c, ReadBy(i), false);
    }
    p.setClipping(false);
  }
}

void HiResField::MaskOverField(const DrawCall& c, const QImage& src, const QRectF& to, const QRectF& from) {
  Twin& t = field_;
  const Surface& buffer = *c.dst;
  const QRect at = to.toAlignedRect() & t.img.rect();
  if (at.isEmpty()) return;
  if (t.img.size() != t.picture.size() || !Tracked(buffer)) {
    DrawPicture(PainterOf(t), to, src, from);
    return;
  }
  Layer& layer = layers_[{c.src, c.mask}];
  const std::array<int64_t, 10> key = {src.cacheKey(), c.dx, c.dy, c.w, c.h, c.sx, c.sy, c.mx, c.my, 1};
  if (layer.key != key || layer.at != at) {
    layer.over = t.picture.copy(at);
    QPainter p(&layer.over);
    Hints(p);
    p.translate(-at.topLeft());
    DrawPicture(p, to, src, from);
    p.end();
    layer.key = key;
    layer.at = at;
  }
  // Where the back buffer still shows its picture (with a pixel to spare
  // for smooth edges), so does the field: the kept layer is copied there,
  // and the layer is drawn afresh only over what this frame has drawn.
  const double s = scale_;
  const auto& rows = buffer.changed.rows;
  const int h = static_cast<int>(rows.size()), w = buffer.Width();
  const int yFirst = std::max(0, static_cast<int>(std::floor(at.top() / s)) - 1);
  const int yLast = std::min(h - 1, static_cast<int>(std::floor(at.bottom() / s)) + 1);
  Finish(t);
  QRgb* out = reinterpret_cast<QRgb*>(t.img.bits());
  const qsizetype stride = t.img.bytesPerLine() / 4;
  QRegion fresh;
  for (int y = yFirst; y <= yLast; ++y) {
    const int y0 = std::max(at.top(), DeviceRow(y, s));
    const int y1 = std::min(at.bottom() + 1, y + 1 == h ? t.img.height() : DeviceRow(y + 1, s));
    if (y0 >= y1) continue;
    const auto [first, last] = StretchAround(rows, y, w);
    int x0 = at.right() + 1, x1 = at.right() + 1;  // the drawn-over stretch, in device pixels
    if (first <= last) {
      x0 = std::clamp(static_cast<int>(std::floor(std::max(0, first - 1) * s)), at.left(), at.right() + 1);
      x1 = std::clamp(Scaled(std::min(w, last + 2), s), x0, at.right() + 1);
      fresh += QRect(x0, y0, x1 - x0, y1 - y0);
    }
    for (int row = y0; row < y1; ++row) {
      const QRgb* kept = reinterpret_cast<const QRgb*>(layer.over.constScanLine(row - at.top()));
      QRgb* line = out + row * stride;
      std::copy(kept, kept + (x0 - at.left()), line + at.left());
      std::copy(kept + (x1 - at.left()), kept + at.width(), line + x1);
    }
  }
  if (fresh.isEmpty()) return;
  QPainter& p = PainterOf(t);
  p.setClipRegion(fresh);
  DrawPicture(p, to, src, from);
  p.setClipping(false);
}

const QImage& HiResField::Source(const Surface* s) {
  if (Twin* twin = TwinOf(s); twin && twin != &field_) {
    Finish(*twin);
    return twin->img;
  }
  auto it = sources_.find(s);
  if (it != sources_.end()) return it->second;
  QImage img;
  const auto named = names_.find(s);
  if (named != names_.end()) {
    // A sheet and its copy for masked drawing share one large picture.
    for (const auto& [other, name] : names_)
      if (name == named->second && sources_.count(other)) return sources_[s] = sources_[other];
    const PictureEntry& e = entries_.at(named->second.first);
    const auto drawn = vectors_.find({e.name, OpaqueMode(e)});
    const auto mirror = mirrors_.find(e.name);
    if (named->second.second && mirror != mirrors_.end()) {
      img = mirror->second;
    } else {
      img = drawn != vectors_.end() ? drawn->second : DrawVectors(e, OpaqueMode(e), scale_, folder_);
      if (named->second.second) img = img.mirrored(true, false);
    }
  } else {
    img = UpscaledImage(s->img, scale_);
  }
  return sources_[s] = img;
}

const QImage& HiResField::Masked(const Surface* src, const Surface* mask) {
  const auto key = std::make_pair(src, mask);
  auto it = masked_.find(key);
  if (it != masked_.end()) return it->second;
  // Both sources first: the second may be made while the first is read.
  const QImage colour = Source(src), opacity = Source(mask);
  return masked_[key] = MaskedImage(colour, opacity);
}

void HiResField::Apply(Twin& twin, const DrawCall& c, const QImage* read, bool keptLayer) {
  using Op = DrawCall::Op;
  const double s = scale_;
  if (c.op == Op::Clear) {
    Finish(twin);
    if (twin.img.size() == twin.picture.size() && !twin.img.isNull()) {
      std::copy_n(twin.picture.constBits(), twin.picture.sizeInBytes(), twin.img.bits());
    } else {
      twin.img = twin.picture.copy();
    }
    return;
  }
  if (c.op == Op::Ellipse && (c.w - c.dx < 2 || c.h - c.dy < 2)) return;  // drawn as the dot that follows

  // The source is read before the painter draws, so a picture is never drawn on while read.
  const QImage* src = read;
  if (!src && c.op == Op::AlphaMask) {
    src = &Masked(c.src, c.mask);
  } else if (!src && c.src) {
    src = &Source(c.src);
  }
  auto rects = [s](const Part& part) {
    return std::make_pair(QRectF(part.dx * s, part.dy * s, part.w * s, part.h * s),
                          QRectF(part.sx * s, part.sy * s, part.w * s, part.h * s));
  };
  if (c.op == Op::AlphaMask && &twin == &field_ && keptLayer) {
    const Part part = Clipped(c, c.dst->img.size(), c.src->img.size());
    if (part.empty()) return;
    const auto [to, from] = rects(part);
    MaskOverField(c, *src, to, from);
    return;
  }
  QPainter& p = PainterOf(twin);
  const QColor colour(ToQRgb(c.colour));
  auto copy = [&](const Part& part) {
    const auto [to, from] = rects(part);
    if (c.op != Op::FastMask && c.op != Op::AlphaBlend) {
      DrawPicture(p, to, *src, from);
      return;
    }
    // Masked and blended copies take frames of sheets (creatures, waves, the
    // seabed, the bubbles).
    const QSize sheet = c.src->img.size();
    const bool above = c.sy > 0, below = c.sy + c.h < sheet.height();
    const bool before = c.sx > 0, after = c.sx + c.w < sheet.width();
    const Frame frame{QRectF(c.sx * s, c.sy * s, c.w * s, c.h * s), above, below, before, after};
    DrawPicture(p, to, *src, from, &frame);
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
      p.setOpacity(1);
      break;
    }
    case Op::BitBlt: {
      const Part part = Clipped(c, c.dst->img.size(), c.src->img.size());
      if (part.empty()) break;
      p.setCompositionMode(QPainter::CompositionMode_Source);
      copy(part);
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      break;
    }
    case Op::Rotate:
      // Turned about the picture's centre, which lands on (cx, cy).
      if (!c.smooth) p.setRenderHint(QPainter::SmoothPixmapTransform, false);
      p.translate(c.dx * s, c.dy * s);
      p.rotate(c.angle);
      p.drawImage(QRectF(-c.w * s / 2, -c.h * s / 2, c.w * s, c.h * s), *src,
                  QRectF(c.sx * s, c.sy * s, c.w * s, c.h * s));
      p.resetTransform();
      p.setRenderHint(QPainter::SmoothPixmapTransform);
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
      p.setFont(FontOf(c).first);
      p.setPen(colour);
      p.drawText(QRectF(c.dx * s, c.dy * s, (c.w - c.dx) * s, (c.h - c.dy) * s), Qt::AlignCenter | Qt::TextSingleLine,
                 QString::fromStdString(c.text));
      break;
    case Op::Print: {
      // Placed by the 1x font's ascent, as the back buffer places it.
      const auto& [font, ascent] = FontOf(c);
      p.setFont(font);
      p.setPen(colour);
      p.drawText(QPointF(c.dx * s, (c.dy + ascent) * s), QString::fromStdString(c.text));
      break;
    }
  }
}

const std::pair<QFont, int>& HiResField::FontOf(const DrawCall& c) {
  const auto key = std::make_pair(c.fontPoints, c.fontBold);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  const int ascent = QFontMetrics(TextFont(c.fontPoints, c.fontBold, 1)).ascent();
  return fonts_[key] = {TextFont(c.fontPoints, c.fontBold, scale_), ascent};
}

}  // namespace tw
