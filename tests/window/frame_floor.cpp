// What showing frames costs on this machine before the game does anything:
// a bare Qt window the size of the game's, with a play field of the same
// device pixels, shows 40 frames a second, each sending BOXES boxes of SIDE
// by SIDE pixels of the field to the window again, as the game sends its
// damage. Nothing is drawn into the field; the boxes move each frame. The
// window suite's CPU report runs it beside the game as the floor under its
// figures.
//
//   frame_floor WINDOW_WxH FIELD_WxH BOXES SIDE
//   e.g. frame_floor 3840x2160 2480x1984 1 32
#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>

namespace {

bool ParseSize(const char* text, QSize& size) {
  int w = 0, h = 0;
  if (std::sscanf(text, "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) return false;
  size = QSize(w, h);
  return true;
}

class Field final : public QWidget {
 public:
  Field(QWidget* parent, QSize size, int boxes, int side)
      : QWidget(parent),
        image_(size, QImage::Format_RGB32),
        boxes_(boxes),
        side_(std::min({side, size.width(), size.height()})) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    image_.fill(QColor(20, 90, 160));
  }

  void Step() {
    ++frame_;
    QRegion changed;
    const int w = image_.width() - side_, h = image_.height() - side_;
    for (int i = 0; i < boxes_; ++i) {
      // Spread over the field in rows, each drifting a little every frame.
      const int x = (i % 6) * std::max(1, w / 6) + (frame_ * (1 + i % 3)) % std::max(1, w / 6);
      const int y = (i / 6) * std::max(1, h / std::max(1, (boxes_ + 5) / 6));
      changed += QRect(std::min(x, w), std::min(y, h), side_, side_);
    }
    repaint(changed);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    for (const QRect& box : e->region()) p.drawImage(box.topLeft(), image_, box);
  }

 private:
  QImage image_;
  int boxes_;
  int side_;
  int frame_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QSize window, field;
  const int boxes = argc == 5 ? std::atoi(argv[3]) : 0;
  const int side = argc == 5 ? std::atoi(argv[4]) : 0;
  if (argc != 5 || !ParseSize(argv[1], window) || !ParseSize(argv[2], field) || boxes <= 0 || side <= 0) {
    std::fprintf(stderr, "usage: frame_floor WINDOW_WxH FIELD_WxH BOXES SIDE (whole numbers above 0)\n");
    return 2;
  }
  QApplication app(argc, argv);
  QWidget top;
  top.setWindowTitle("frame floor");
  top.resize(window);
  auto* f = new Field(&top, field, boxes, side);
  f->setGeometry(QRect(QPoint(0, 0), field.boundedTo(window)));
  top.show();
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, f, &Field::Step);
  timer.start(25);
  return QApplication::exec();
}
