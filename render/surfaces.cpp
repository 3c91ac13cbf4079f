/*
 * Draws the game's pictures from the SVG artwork named in a resource list and turns them into the
 * named surfaces the game draws with. Keyed pictures are thresholded so each pixel is either a
 * solid colour or the key. SurfaceTable gives each surface a source: a drawn picture, a mirror of
 * another surface, a key mask, a white mask, fast data, or something built in code. DrawPictures
 * renders the list on every core in two passes, the stand-alone pictures first and then the shop
 * items over the finished shop scene. AssembleSurfaces walks the table in order, and DeriveSheets
 * and DerivedSheetNames name the mirrors and key masks so that stored copies can replace
 * recomputing them.
 */
#include "render/surfaces.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "shop/shop_layout.h"

namespace tw {

namespace {

// Pixels with alpha below 128 stay the key colour, and pixels at or above it become the drawing's
// colour.
constexpr int kCoverage = 128;  // at least half covered: the picture's own colour

// Keyed pictures end up with every pixel either fully the drawing's colour
// or exactly the key colour: the hit tests read these pixels and the masks
// are made from them, so no soft fringe may remain.
Surface Threshold(const QImage& drawn, int32_t key, Surface* mask) {
  Surface out = MakeSurface(drawn.width(), drawn.height(), key);
  if (mask) *mask = MakeSurface(drawn.width(), drawn.height(), kBlack);
  const QRgb k = ToQRgb(key);
  for (int y = 0; y < drawn.height(); ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
    QRgb* px = reinterpret_cast<QRgb*>(out.img.scanLine(y));
    QRgb* m = mask ? reinterpret_cast<QRgb*>(mask->img.scanLine(y)) : nullptr;
    for (int x = 0; x < drawn.width(); ++x) {
      const int a = qAlpha(in[x]);
      if (a < kCoverage) continue;
      // The canvas is premultiplied, so dividing by alpha recovers the straight colour; for
      // example, premultiplied red 100 at alpha 200 gives 100*255/200 = 127. Alpha is at least 128
      // here, so it is never zero.
      QRgb c = qRgb(qRed(in[x]) * 255 / a, qGreen(in[x]) * 255 / a, qBlue(in[x]) * 255 / a);
      // Flipping the lowest red bit keeps a drawn pixel from matching the key; for example,
      // magenta 255,0,255 becomes 254,0,255.
      if (c == k) c = qRgb(qRed(c) ^ 1, qGreen(c), qBlue(c));  // never the key by accident
      px[x] = c;
      // The mask starts all black, so it ends up white exactly where the picture has colour.
      if (m) m[x] = qRgb(255, 255, 255);
    }
  }
  out.picture = out.img;
  if (mask) mask->picture = mask->img;
  return out;
}

// Takes six hex digits as RRGGBB; for example, "FF8000" gives Rgb(255,128,0). std::stoul throws on
// text with no hex digits.
int32_t ParseHex(const std::string& hex) {
  const unsigned long v = std::stoul(hex, nullptr, 16);
  return Rgb(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF));
}

// `made` holds the sheets' mirrored copies and key masks when they were
// made before (see DeriveSheets); otherwise they are made here.
using Made = std::map<std::string, QImage>;

// Copies every field of the source, such as its font settings. The image is then the stored copy
// under this surface's name, or a left-right flip of the source.
void Mirror(Surface& dst, const Surface& src, const Made& made, const std::string& name) {
  dst = src;
  const auto it = made.find(name);
  dst.img = it != made.end() ? it->second : src.img.mirrored(true, false);
  dst.picture = dst.img;
}

// A stored mask replaces the whole surface with a default one holding only the image. Otherwise
// the mask is computed from the picture with magenta as the key.
void KeyMask(Surface& mask, const Surface& pic, const Made& made, const std::string& name) {
  if (const auto it = made.find(name); it != made.end()) {
    mask = Surface{};
    mask.img = it->second;
    mask.picture = mask.img;
  } else {
    CreateFastMask(mask, pic, kMagenta);
  }
}

}  // namespace

namespace {

// These give each table row a function that picks its member, or its array element, out of a
// Surfaces.
template <Surface Surfaces::*kMember>
Surface& At(Surfaces& s) {
  return s.*kMember;
}

template <auto kArray, size_t kIndex>
Surface& AtIndex(Surfaces& s) {
  return (s.*kArray)[kIndex];
}

}  // namespace

// Order matters: AssembleSurfaces fills entries top to bottom, and Mirror, KeyMask and Data rows
// read their source from the surfaces already filled. So sprites0 must come before sprites1, which
// must come before spritemask1 and spritedata1. The last field is the picture name for Picture
// rows and the source surface for the others. Made rows are filled after the loop.
const std::vector<SurfaceEntry>& SurfaceTable() {
  using enum SurfaceSource;
  static const std::vector<SurfaceEntry> table = {
      {"bbuffer", At<&Surfaces::bbuffer>, Picture, "bbuffer"},
      {"sprites0", AtIndex<&Surfaces::sprites, 0>, Picture, "sprites0"},
      {"sprites1", AtIndex<&Surfaces::sprites, 1>, Mirror, "sprites0"},
      {"sprites2", AtIndex<&Surfaces::sprites, 2>, Picture, "sprites2"},
      {"sprites3", AtIndex<&Surfaces::sprites, 3>, Mirror, "sprites2"},
      {"spritemask0", AtIndex<&Surfaces::spritemask, 0>, KeyMask, "sprites0"},
      {"spritemask1", AtIndex<&Surfaces::spritemask, 1>, KeyMask, "sprites1"},
      {"spritemask2", AtIndex<&Surfaces::spritemask, 2>, KeyMask, "sprites2"},
      {"spritemask3", AtIndex<&Surfaces::spritemask, 3>, KeyMask, "sprites3"},
      {"spritedata0", AtIndex<&Surfaces::spritedata, 0>, Data, "sprites0"},
      {"spritedata1", AtIndex<&Surfaces::spritedata, 1>, Data, "sprites1"},
      {"spritedata2", AtIndex<&Surfaces::spritedata, 2>, Data, "sprites2"},
      {"spritedata3", AtIndex<&Surfaces::spritedata, 3>, Data, "sprites3"},
      {"sh", At<&Surfaces::sh>, Picture, "sh"},
      {"shmask", At<&Surfaces::shmask>, KeyMask, "sh"},
      {"shdata", At<&Surfaces::shdata>, Data, "sh"},
      {"shtop", At<&Surfaces::shtop>, Picture, "shtop"},
      {"shtopmask", At<&Surfaces::shtopmask>, KeyMask, "shtop"},
      {"shtopdata", At<&Surfaces::shtopdata>, Data, "shtop"},
      {"engine", At<&Surfaces::engine>, Picture, "engine"},
      {"enginemask", At<&Surfaces::enginemask>, KeyMask, "engine"},
      {"enginedata", At<&Surfaces::enginedata>, Data, "engine"},
      {"nik", At<&Surfaces::nik>, Picture, "nik"},
      {"nikmask", At<&Surfaces::nikmask>, WhiteMask, "nik"},
      {"nikpr", At<&Surfaces::nikpr>, Picture, "nik"},
      {"nik_el", At<&Surfaces::nik_el>, Picture, "nik_el"},
      {"nik_elmask", At<&Surfaces::nik_elmask>, WhiteMask, "nik_el"},
      {"eye", At<&Surfaces::eye>, Picture, "eye"},
      {"eyemask", At<&Surfaces::eyemask>, WhiteMask, "eye"},
      {"bo", At<&Surfaces::bo>, Picture, "bo"},
      {"bomask", At<&Surfaces::bomask>, WhiteMask, "bo"},
      {"harp", At<&Surfaces::harp>, Picture, "harp"},
      {"harhandl", At<&Surfaces::harhandl>, Picture, "harhandl"},
      {"harhandl_elec", At<&Surfaces::harhandl_elec>, Picture, "harhandl_elec"},
      {"waves", At<&Surfaces::waves>, Picture, "waves"},
      {"wavemask", At<&Surfaces::wavemask>, WhiteMask, "waves"},
      {"glit", At<&Surfaces::glit>, Picture, "glit"},
      {"bomb0", AtIndex<&Surfaces::bomb, 0>, Picture, "bomb0"},
      {"bomb1", AtIndex<&Surfaces::bomb, 1>, Picture, "bomb1"},
      {"ex", At<&Surfaces::ex>, Picture, "ex"},
      {"flare", At<&Surfaces::flare>, Made, ""},
      {"fmask", At<&Surfaces::fmask>, Picture, "fmask"},
      {"fog", At<&Surfaces::fog>, Made, ""},
      {"fogmask", At<&Surfaces::fogmask>, Made, ""},
      {"panel", At<&Surfaces::panel>, Picture, "panel"},
      {"bar", At<&Surfaces::bar>, Picture, "bar"},
  };
  return table;
}

namespace {

// A linear search; an unknown name throws std::logic_error.
const SurfaceEntry& EntryNamed(const std::string& name) {
  for (const SurfaceEntry& e : SurfaceTable())
    if (name == e.name) return e;
  throw std::logic_error("no surface " + name);
}

}  // namespace

Surface& SurfaceNamed(Surfaces& s, const std::string& name) { return EntryNamed(name).of(s); }

const Surface& SurfaceNamed(const Surfaces& s, const std::string& name) {
  // The table's accessor takes a non-const Surfaces; only a const reference leaves this overload.
  return EntryNamed(name).of(const_cast<Surfaces&>(s));
}

// Follows the chain down to a drawn picture and toggles the mirrored flag at each Mirror. For
// example, spritedata1 leads to sprites1, a mirror of sprites0, which gives {"sprites0", true}.
// Masks and made surfaces give an empty name.
std::pair<std::string, bool> PictureShownBy(const SurfaceEntry& entry) {
  switch (entry.source) {
    case SurfaceSource::Picture: return {entry.from, false};
    case SurfaceSource::Mirror: {
      auto [picture, mirrored] = PictureShownBy(EntryNamed(entry.from));
      return {picture, !mirrored};
    }
    case SurfaceSource::Data: return PictureShownBy(EntryNamed(entry.from));
    case SurfaceSource::KeyMask:
    case SurfaceSource::WhiteMask:
    case SurfaceSource::Made: return {};
  }
  return {};
}

// Each line reads "name width height mode files..." or "name onshop files...". Blank lines, '#'
// lines and lines missing fields are skipped. The call throws only when the resource is absent or
// an onshop name is not a shop item.
std::vector<PictureEntry> PictureList() {
  QFile file(QStringLiteral(":/art/surfaces.txt"));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("the picture list is missing");
  std::vector<PictureEntry> list;
  std::istringstream in(file.readAll().toStdString());
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    PictureEntry entry;
    std::string size;
    if (!(words >> entry.name >> size)) continue;
    if (size == "onshop") {
      // A shop item is cut from the shop scene where the shop's layout stands it.
      size_t item = kShopItemCount;
      // The digits after "item" give the index, so "item3" gives 3. A name without the prefix
      // keeps kShopItemCount and throws.
      if (entry.name.rfind("item", 0) == 0) item = std::strtoul(entry.name.c_str() + 4, nullptr, 10);
      if (item >= kShopItemCount) throw std::runtime_error("the picture list's " + entry.name + " is no shop item");
      const ShopRect& r = kShopItemRects[item];
      entry.width = r.width;
      entry.height = r.height;
      // The position travels inside the mode and is read back by RenderPicture's sscanf.
      entry.mode = "onshop:" + std::to_string(r.x) + ":" + std::to_string(r.y);
    } else if (!(std::istringstream(size) >> entry.width) || !(words >> entry.height >> entry.mode)) {
      continue;
    }
    for (std::string f; words >> f;) entry.files.push_back(f);
    list.push_back(entry);
  }
  return list;
}

Surface RenderPicture(const PictureEntry& entry, const std::string& folder, const Surface* shop, Surface* mask) {
  QImage canvas(entry.width, entry.height, QImage::Format_ARGB32_Premultiplied);
  const bool opaque = entry.mode.rfind("opaque", 0) == 0;
  const bool onShop = entry.mode.rfind("onshop:", 0) == 0;
  int shopX = 0, shopY = 0;
  if (opaque) {
    const auto colon = entry.mode.find(':');
    // "opaque" fills black, and "opaque:RRGGBB" fills that colour.
    canvas.fill(ToQRgb(colon == std::string::npos ? kBlack : ParseHex(entry.mode.substr(colon + 1))));
  } else if (onShop) {
    std::sscanf(entry.mode.c_str(), "onshop:%d:%d", &shopX, &shopY);
    canvas.fill(Qt::transparent);
    // With a shop scene, the canvas becomes the shop region under the item. Without one, it stays
    // transparent.
    if (shop) canvas = shop->img.copy(shopX, shopY, entry.width, entry.height);
  } else {
    canvas.fill(Qt::transparent);
  }

  // The painting goes through DrawApart, so it runs on a thread made by PicturesOnlyThread.
  DrawApart([&] {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto& f : entry.files) {
      QSvgRenderer svg(QString::fromStdString(folder) + '/' + QString::fromStdString(f));
      if (svg.isValid()) {
        svg.render(&painter, QRectF(0, 0, entry.width, entry.height));
      } else {
        // Placeholder until the picture exists: a plain box inside the canvas.
        painter.fillRect(QRect(2, 2, entry.width - 4, entry.height - 4), QColor(128, 128, 136));
      }
    }
    painter.end();
  });

  // Only "white" fills the caller's mask; "magenta" and "blue" make keyed pictures without a mask.
  if (entry.mode == "magenta") return Threshold(canvas, kMagenta, nullptr);
  if (entry.mode == "blue") return Threshold(canvas, kPureBlue, nullptr);
  if (entry.mode == "white") return Threshold(canvas, kWhite, mask);
  Surface s;
  // Only "transparent" keeps its alpha. Every other mode, including "opaque" and "onshop:", has
  // alpha forced to 255 below.
  s.img = entry.mode == "transparent" ? canvas : canvas.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (entry.mode != "transparent") {
    // Opaque pictures stay opaque so that key comparisons see plain colours.
    for (int y = 0; y < s.img.height(); ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(s.img.scanLine(y));
      for (int x = 0; x < s.img.width(); ++x) row[x] |= 0xFF000000u;
    }
  }
  s.picture = s.img;
  return s;
}

namespace {

thread_local bool tPicturesOnly = false;

}  // namespace

// On a picture thread the work runs at once. Elsewhere it starts such a thread and blocks until
// the work has finished.
void DrawApart(const std::function<void()>& draw) {
  if (tPicturesOnly) {
    draw();
    return;
  }
  PicturesOnlyThread(draw).join();
}

std::thread PicturesOnlyThread(std::function<void()> work) {
  return std::thread([work = std::move(work)] {
    // The flag is set before the work runs, so a DrawApart nested inside it runs inline instead of
    // starting another thread.
    tPicturesOnly = true;
    work();
  });
}

std::vector<DrawnPicture> DrawPictures(const std::string& folder) {
  // Drawing the pictures is most of the start-up time, so they are drawn on
  // every core: first all that stand alone, then the shop's items, which are
  // drawn over the finished shop scene.
  const std::vector<PictureEntry> list = PictureList();
  std::vector<DrawnPicture> drawn(list.size());
  const Surface* shop = nullptr;
  // In pass 0 shop is null. After pass 0 it points at the drawn "shop" picture; if the list has no
  // "shop", the items are drawn over transparency.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<size_t> todo;
    for (size_t i = 0; i < list.size(); ++i)
      if ((list[i].mode.rfind("onshop:", 0) == 0) == (pass == 1)) todo.push_back(i);
    std::atomic<size_t> next{0};
    auto work = [&] {
      // The atomic counter hands out each index once, and drawn is sized beforehand, so the
      // threads write to separate elements.
      for (size_t k; (k = next++) < todo.size();) {
        const size_t i = todo[k];
        drawn[i].name = list[i].name;
        Surface* mask = list[i].mode == "white" ? &drawn[i].mask : nullptr;
        drawn[i].picture = RenderPicture(list[i], folder, shop, mask);
      }
    };
    // hardware_concurrency may report 0; std::max keeps at least one thread.
    std::vector<std::thread> threads(std::max(1u, std::thread::hardware_concurrency()));
    for (auto& t : threads) t = PicturesOnlyThread(work);
    for (auto& t : threads) t.join();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].name == "shop") shop = &drawn[i].picture;
  }
  return drawn;
}

// No derived sheets are passed, so the mirrors and key masks are computed during assembly.
void LoadSurfaces(Surfaces& out, const std::string& folder) { AssembleSurfaces(out, DrawPictures(folder)); }

namespace {

// The derived sheets (see DerivedSheetNames) with the surfaces that hold them.
std::vector<std::pair<std::string, const SurfaceEntry*>> DerivedSheets() {
  // All mirror rows come first under their surface names, such as "sprites1". The key masks follow
  // as "<source>.keymask", such as "sh.keymask".
  std::vector<std::pair<std::string, const SurfaceEntry*>> out;
  for (const SurfaceEntry& e : SurfaceTable())
    if (e.source == SurfaceSource::Mirror) out.emplace_back(e.name, &e);
  for (const SurfaceEntry& e : SurfaceTable())
    if (e.source == SurfaceSource::KeyMask) out.emplace_back(std::string(e.from) + ".keymask", &e);
  return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> DerivedSheetNames() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [name, entry] : DerivedSheets()) {
    // A key mask reports the picture its source surface shows; for example, "sprites1.keymask"
    // gives "sprites0".
    const SurfaceEntry& sheet = entry->source == SurfaceSource::KeyMask ? EntryNamed(entry->from) : *entry;
    out.emplace_back(name, PictureShownBy(sheet).first);
  }
  return out;
}

// Assembles once to compute the sheets, then stores each image under the exact name that Mirror
// and KeyMask look up. A later assembly given these sheets uses them instead of recomputing.
std::vector<DrawnPicture> DeriveSheets(const std::vector<DrawnPicture>& drawn) {
  Surfaces s;
  AssembleSurfaces(s, drawn);
  std::vector<DrawnPicture> out;
  for (const auto& [name, entry] : DerivedSheets()) {
    DrawnPicture d;
    d.name = name;
    d.picture.img = entry->of(s).img;
    d.picture.picture = d.picture.img;
    out.push_back(d);
  }
  return out;
}

void AssembleSurfaces(Surfaces& out, const std::vector<DrawnPicture>& drawn, const std::vector<DrawnPicture>& derived) {
  Made made;
  for (const DrawnPicture& d : derived) made[d.name] = d.picture.img;
  std::map<std::string, Surface> loaded;
  std::map<std::string, Surface> masksByName;
  for (const DrawnPicture& d : drawn) {
    loaded[d.name] = d.picture;
    if (!d.mask.img.isNull()) masksByName[d.name] = d.mask;
  }
  std::set<std::string> shown;
  for (const SurfaceEntry& e : SurfaceTable()) {
    Surface& to = e.of(out);
    switch (e.source) {
      case SurfaceSource::Picture:
        // at() throws std::out_of_range when the drawn list lacks the picture. The same holds at
        // the WhiteMask case, whose source must be a "white" picture with a mask.
        to = loaded.at(e.from);
        // Recorded so that only pictures no table row uses are copied into out.pictures at the
        // end.
        shown.insert(e.from);
        break;
      case SurfaceSource::Mirror: Mirror(to, SurfaceNamed(out, e.from), made, e.name); break;
      case SurfaceSource::KeyMask:
        KeyMask(to, SurfaceNamed(out, e.from), made, std::string(e.from) + ".keymask");
        break;
      case SurfaceSource::WhiteMask: to = masksByName.at(e.from); break;
      case SurfaceSource::Data: CreateFastData(to, SurfaceNamed(out, e.from), kMagenta); break;
      case SurfaceSource::Made: break;
    }
  }
  out.bbuffer.fontPoints = 15.75f;
  out.bbuffer.fontBold = true;
  out.bbuffer.foreColour = kWhite;
  out.flare = MakeSurface(160, 160, kWhite);

  // The darkness of the deep: plain navy, and a mask from black to white.
  out.fog = MakeSurface(640, 64, Rgb(27, 28, 85));
  out.fogmask = MakeSurface(640, 64, kBlack);
  for (int y = 0; y < 64; ++y) {
    // The mask ramps from 0 at the top row to 255 at row 63; for example, row 32 gives 32*255/63 =
    // 129.
    const int v = y * 255 / 63;
    QRgb* row = reinterpret_cast<QRgb*>(out.fogmask.img.scanLine(y));
    std::fill_n(row, 640, qRgb(v, v, v));
  }
  out.fogmask.picture = out.fogmask.img;

  out.panel.fontPoints = 12;
  out.panel.fontBold = false;

  // Pictures not named by any Picture row, such as "shop", stay reachable by name.
  for (const DrawnPicture& d : drawn)
    if (!shown.count(d.name)) out.pictures[d.name] = d.picture;
}

// Registers fonts from fixed system paths, with failures ignored. Requests for "Comic Sans MS" are
// then served by "Comic Neue".
void RegisterGameFonts() {
  for (const char* path : {"/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf",
                           "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf"})
    QFontDatabase::addApplicationFont(QString::fromUtf8(path));
  QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
}

}  // namespace tw
