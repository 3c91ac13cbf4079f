// tidewake-icons ICON.svg OUTDIR NAME SIZE...: the desktop icon at each size,
// as OUTDIR/<size>x<size>/apps/NAME.png (the hicolor theme's layout), drawn
// from the same picture as the window icon.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: tidewake-icons ICON.svg OUTDIR NAME SIZE...\n");
    return 2;
  }
  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  if (!svg.isValid()) {
    std::fprintf(stderr, "tidewake-icons: cannot read %s\n", argv[1]);
    return 1;
  }
  const QDir out(QString::fromLocal8Bit(argv[2]));
  const QString name = QString::fromLocal8Bit(argv[3]);
  for (int i = 4; i < argc; ++i) {
    char* end = nullptr;
    const long size = std::strtol(argv[i], &end, 10);
    // strtol leaves end on the first unread character, so "32px" fails the check; an empty
    // argument reads as 0 and fails the range instead. Sizes written before a rejected one stay on
    // disk.
    if (*end != '\0' || size < 8 || size > 1024) {
      std::fprintf(stderr, "tidewake-icons: size \"%s\" is not a whole number from 8 to 1024\n", argv[i]);
      return 2;
    }
    const int px = static_cast<int>(size);
    QImage img(px, px, QImage::Format_ARGB32);
    // The image starts uninitialised, so clearing it keeps the parts the SVG leaves unpainted
    // transparent.
    img.fill(Qt::transparent);
    {
      QPainter p(&img);
      p.setRenderHint(QPainter::Antialiasing);
      svg.render(&p, QRectF(0, 0, px, px));
    }
    // For px 48 this gives "48x48/apps", so the file is OUTDIR/48x48/apps/NAME.png.
    const QString folder = QStringLiteral("%1x%1/apps").arg(px);
    const QString file = out.filePath(folder + "/" + name + ".png");
    // mkpath also succeeds when the folder already exists, so a rerun into the same OUTDIR
    // overwrites the PNGs.
    if (!out.mkpath(folder) || !img.save(file, "PNG")) {
      std::fprintf(stderr, "tidewake-icons: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
