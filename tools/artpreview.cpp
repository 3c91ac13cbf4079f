// tidewake-artpreview [--art DIR] NAME OUT.png [SCALE]: one picture exactly as
// the game loads it (keys and thresholds included), for artists checking their
// work. With NAME "all" it writes the contact sheet of every picture instead.
// --art reads the SVGs from a folder (assets/art) instead of the ones built in,
// so an edit shows at once without a rebuild; the picture list itself is
// still the built-in one.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "render/surfaces.h"

namespace {

QImage Scaled(const QImage& img, int scale) {
  return scale == 1
             ? img
             : img.scaled(img.width() * scale, img.height() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Every picture of the game, labelled with its name, on one sheet.
QImage ContactSheet(const std::string& folder) {
  tw::Surfaces surfaces;
  tw::LoadSurfaces(surfaces, folder);
  const tw::Surface& shop = surfaces.pictures.at("shop");
  std::vector<std::pair<std::string, QImage>> all;
  for (const auto& entry : tw::PictureList()) {
    if (entry.name == "bbuffer") continue;
    tw::Surface mask;
    all.emplace_back(entry.name, tw::RenderPicture(entry, folder, &shop, &mask).img);
    if (entry.mode == "white") all.emplace_back(entry.name + "mask", mask.img);
  }
  all.emplace_back("bbuffer", surfaces.bbuffer.picture);
  all.emplace_back("sprites(1)", surfaces.sprites[1].img);
  all.emplace_back("sprites(3)", surfaces.sprites[3].img);
  all.emplace_back("fogmask", surfaces.fogmask.img);

  const int width = 1700, gap = 12, label = 18;
  int x = gap, y = gap, rowH = 0;
  std::vector<QPoint> at;
  for (const auto& [name, img] : all) {
    const int w = std::max(img.width(), 90);
    if (x + w + gap > width) {
      x = gap;
      y += rowH + gap + label;
      rowH = 0;
    }
    at.emplace_back(x, y);
    x += w + gap;
    rowH = std::max(rowH, img.height());
  }
  QImage sheet(width, y + rowH + gap + label, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(QColor(48, 52, 64));
  QPainter p(&sheet);
  p.setPen(Qt::white);
  p.setFont(QFont(QStringLiteral("Comic Sans MS"), 9, QFont::Bold));
  for (size_t i = 0; i < all.size(); ++i) {
    p.drawText(at[i].x(), at[i].y() + 12, QString::fromStdString(all[i].first));
    p.drawImage(at[i].x(), at[i].y() + label, all[i].second);
  }
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = ":/art";
  if (argc > 2 && std::string(argv[1]) == "--art") {
    folder = argv[2];
    argv[2] = argv[0];
    argv += 2;
    argc -= 2;
  }
  if (folder != ":/art" && !QFileInfo(QString::fromStdString(folder)).isDir()) {
    std::cerr << "no folder called " << folder << "\n";
    return 2;
  }
  if (argc < 3) {
    std::cerr << "usage: tidewake-artpreview [--art DIR] NAME|all OUT.png [SCALE]\n"
                 "       tidewake-artpreview timings -\n";
    return 2;
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  tw::RegisterGameFonts();
  const std::string name = argv[1];
  const int scale = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
  QImage out;
  if (name == "timings") {
    // How long each picture takes to draw, slowest first: start-up is mostly this.
    tw::Surfaces surfaces;
    QElapsedTimer whole;
    whole.start();
    tw::LoadSurfaces(surfaces, folder);
    std::printf("all pictures loaded and prepared: %lld ms\n", static_cast<long long>(whole.elapsed()));
    std::vector<std::pair<qint64, std::string>> times;
    for (const auto& entry : tw::PictureList()) {
      QElapsedTimer one;
      one.start();
      tw::Surface mask;
      tw::RenderPicture(entry, folder, &surfaces.pictures.at("shop"), &mask);
      times.emplace_back(one.nsecsElapsed() / 1000, entry.name);
    }
    std::sort(times.rbegin(), times.rend());
    for (const auto& [us, n] : times) std::printf("%8.1f ms  %s\n", us / 1000.0, n.c_str());
    return 0;
  }
  if (name == "all") {
    out = ContactSheet(folder);
  } else {
    tw::Surfaces surfaces;
    tw::LoadSurfaces(surfaces, folder);
    for (const auto& entry : tw::PictureList()) {
      if (entry.name != name) continue;
      tw::Surface mask;
      out = tw::RenderPicture(entry, folder, &surfaces.pictures.at("shop"), &mask).img;
    }
    if (out.isNull()) {
      std::cerr << "no picture called " << name << "\n";
      return 2;
    }
  }
  if (!Scaled(out, scale).save(QString::fromUtf8(argv[2]))) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
