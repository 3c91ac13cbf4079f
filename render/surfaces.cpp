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
#include <sstream>
#include <stdexcept>
#include <thread>

#include "shop/shop_layout.h"

namespace tw {

namespace {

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
      QRgb c = qRgb(qRed(in[x]) * 255 / a, qGreen(in[x]) * 255 / a, qBlue(in[x]) * 255 / a);
      if (c == k) c = qRgb(qRed(c) ^ 1, qGreen(c), qBlue(c));  // never the key by accident
      px[x] = c;
      if (m) m[x] = qRgb(255, 255, 255);
    }
  }
  out.picture = out.img;
  if (mask) mask->picture = mask->img;
  return out;
}

int32_t ParseHex(const std::string& hex) {
  const unsigned long v = std::stoul(hex, nullptr, 16);
  return Rgb(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF));
}

// `made` holds the sheets' mirrored copies and key masks when they were
// made before (see DeriveSheets); otherwise they are made here.
using Made = std::map<std::string, QImage>;

void Mirror(Surface& dst, const Surface& src, const Made& made, const std::string& name) {
  dst = src;
  const auto it = made.find(name);
  dst.img = it != made.end() ? it->second : src.img.mirrored(true, false);
  dst.picture = dst.img;
}

void PrepareSheet(Surface& mask, Surface& data, const Surface& pic, const Made& made, const std::string& name) {
  if (const auto it = made.find(name + ".keymask"); it != made.end()) {
    mask = Surface{};
    mask.img = it->second;
    mask.picture = mask.img;
  } else {
    CreateFastMask(mask, pic, kMagenta);
  }
  CreateFastData(data, pic, kMagenta);
}

}  // namespace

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
      if (entry.name.rfind("item", 0) == 0) item = std::strtoul(entry.name.c_str() + 4, nullptr, 10);
      if (item >= kShopItemCount) throw std::runtime_error("the picture list's " + entry.name + " is no shop item");
      const ShopRect& r = kShopItemRects[item];
      entry.width = r.width;
      entry.height = r.height;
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
    canvas.fill(ToQRgb(colon == std::string::npos ? kBlack : ParseHex(entry.mode.substr(colon + 1))));
  } else if (onShop) {
    std::sscanf(entry.mode.c_str(), "onshop:%d:%d", &shopX, &shopY);
    canvas.fill(Qt::transparent);
    if (shop) canvas = shop->img.copy(shopX, shopY, entry.width, entry.height);
  } else {
    canvas.fill(Qt::transparent);
  }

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

  if (entry.mode == "magenta") return Threshold(canvas, kMagenta, nullptr);
  if (entry.mode == "blue") return Threshold(canvas, kPureBlue, nullptr);
  if (entry.mode == "white") return Threshold(canvas, kWhite, mask);
  Surface s;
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

void DrawApart(const std::function<void()>& draw) { std::thread(draw).join(); }

std::vector<DrawnPicture> DrawPictures(const std::string& folder) {
  // Drawing the pictures is most of the start-up time, so they are drawn on
  // every core: first all that stand alone, then the shop's items, which are
  // drawn over the finished shop scene.
  const std::vector<PictureEntry> list = PictureList();
  std::vector<DrawnPicture> drawn(list.size());
  const Surface* shop = nullptr;
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<size_t> todo;
    for (size_t i = 0; i < list.size(); ++i)
      if ((list[i].mode.rfind("onshop:", 0) == 0) == (pass == 1)) todo.push_back(i);
    std::atomic<size_t> next{0};
    auto work = [&] {
      for (size_t k; (k = next++) < todo.size();) {
        const size_t i = todo[k];
        drawn[i].name = list[i].name;
        Surface* mask = list[i].mode == "white" ? &drawn[i].mask : nullptr;
        drawn[i].picture = RenderPicture(list[i], folder, shop, mask);
      }
    };
    std::vector<std::thread> threads(std::max(1u, std::thread::hardware_concurrency()) - 1);
    for (auto& t : threads) t = std::thread(work);
    work();
    for (auto& t : threads) t.join();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].name == "shop") shop = &drawn[i].picture;
  }
  return drawn;
}

void LoadSurfaces(Surfaces& out, const std::string& folder) { AssembleSurfaces(out, DrawPictures(folder)); }

std::vector<std::pair<std::string, std::string>> DerivedSheetNames() {
  return {{"sprites1", "sprites0"},
          {"sprites3", "sprites2"},
          {"sprites0.keymask", "sprites0"},
          {"sprites1.keymask", "sprites0"},
          {"sprites2.keymask", "sprites2"},
          {"sprites3.keymask", "sprites2"},
          {"sh.keymask", "sh"},
          {"shtop.keymask", "shtop"},
          {"engine.keymask", "engine"}};
}

std::vector<DrawnPicture> DeriveSheets(const std::vector<DrawnPicture>& drawn) {
  Surfaces s;
  AssembleSurfaces(s, drawn);
  const std::map<std::string, const Surface*> by = {{"sprites1", &s.sprites[1]},
                                                    {"sprites3", &s.sprites[3]},
                                                    {"sprites0.keymask", &s.spritemask[0]},
                                                    {"sprites1.keymask", &s.spritemask[1]},
                                                    {"sprites2.keymask", &s.spritemask[2]},
                                                    {"sprites3.keymask", &s.spritemask[3]},
                                                    {"sh.keymask", &s.shmask},
                                                    {"shtop.keymask", &s.shtopmask},
                                                    {"engine.keymask", &s.enginemask}};
  std::vector<DrawnPicture> out;
  for (const auto& [name, source] : DerivedSheetNames()) {
    DrawnPicture d;
    d.name = name;
    d.picture.img = by.at(name)->img;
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
  auto take = [&loaded](const char* name) { return loaded.at(name); };

  out.bbuffer = take("bbuffer");
  out.bbuffer.fontPoints = 15.75f;
  out.bbuffer.fontBold = true;
  out.bbuffer.foreColour = kWhite;

  out.sprites[0] = take("sprites0");
  Mirror(out.sprites[1], out.sprites[0], made, "sprites1");
  out.sprites[2] = take("sprites2");
  Mirror(out.sprites[3], out.sprites[2], made, "sprites3");
  for (size_t i = 0; i < 4; ++i)
    PrepareSheet(out.spritemask[i], out.spritedata[i], out.sprites[i], made, "sprites" + std::to_string(i));

  out.sh = take("sh");
  PrepareSheet(out.shmask, out.shdata, out.sh, made, "sh");
  out.shtop = take("shtop");
  PrepareSheet(out.shtopmask, out.shtopdata, out.shtop, made, "shtop");
  out.engine = take("engine");
  PrepareSheet(out.enginemask, out.enginedata, out.engine, made, "engine");

  out.nik = take("nik");
  out.nikmask = masksByName.at("nik");
  out.nikpr = out.nik;
  out.nik_el = take("nik_el");
  out.nik_elmask = masksByName.at("nik_el");
  out.eye = take("eye");
  out.eyemask = masksByName.at("eye");
  out.bo = take("bo");
  out.bomask = masksByName.at("bo");
  out.harp = take("harp");
  out.harhandl = take("harhandl");
  out.harhandl_elec = take("harhandl_elec");
  out.waves = take("waves");
  out.wavemask = masksByName.at("waves");
  out.glit = take("glit");
  out.bomb[0] = take("bomb0");
  out.bomb[1] = take("bomb1");
  out.ex = take("ex");
  out.fmask = take("fmask");
  out.flare = MakeSurface(160, 160, kWhite);

  // The darkness of the deep: plain navy, and a mask from black to white.
  out.fog = MakeSurface(640, 64, Rgb(27, 28, 85));
  out.fogmask = MakeSurface(640, 64, kBlack);
  for (int y = 0; y < 64; ++y) {
    const int v = y * 255 / 63;
    QRgb* row = reinterpret_cast<QRgb*>(out.fogmask.img.scanLine(y));
    std::fill_n(row, 640, qRgb(v, v, v));
  }
  out.fogmask.picture = out.fogmask.img;

  out.panel = take("panel");
  out.panel.fontPoints = 12;
  out.panel.fontBold = false;
  out.bar = take("bar");

  for (const char* name : {"title", "welldone", "gameover", "endpic", "help", "shop", "icon"})
    out.pictures[name] = take(name);
  for (int i = 0; i < 17; ++i) out.pictures["item" + std::to_string(i)] = take(("item" + std::to_string(i)).c_str());
  for (int i = 0; i < 3; ++i) out.pictures["track" + std::to_string(i)] = take(("track" + std::to_string(i)).c_str());
}

void RegisterGameFonts() {
  for (const char* path : {"/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf",
                           "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf"})
    QFontDatabase::addApplicationFont(QString::fromUtf8(path));
  QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
}

}  // namespace tw
