#include "app/frame_report.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tw {

namespace {

// A reading runs this long after its key, and on until the field is sharp
// (a key on a window without the play field ends it with no frames).
constexpr qint64 kReadingMs = 1000;
// Nor longer than this, sharp or not.
constexpr qint64 kLongestReadingMs = 15000;

}  // namespace

FrameReport* FrameReport::Get() {
  static FrameReport* report = [] {
    const char* v = std::getenv("TIDEWAKE_REPORT_FRAMES");
    return v && std::string(v) == "1" ? new FrameReport : nullptr;
  }();
  return report;
}

FrameReport::FrameReport() : QObject(qApp) {
  clock_.start();
  check_.setInterval(100);
  QObject::connect(&check_, &QTimer::timeout, [this] {
    const qint64 gone = clock_.elapsed() - at_;
    if ((gone >= kReadingMs && (sharp_ >= 0 || frames_ == 0)) || gone >= kLongestReadingMs) End();
  });
}

void FrameReport::Begin(const QString& key) {
  if (open_) End();
  open_ = true;
  key_ = key;
  at_ = last_ = clock_.elapsed();
  first_ = sharp_ = handled_ = -1;
  // Back in the event loop once the key has been handled.
  const qint64 at = at_;
  QTimer::singleShot(0, this, [this, at] {
    if (open_ && at_ == at) handled_ = clock_.elapsed() - at_;
  });
  longest_ = 0;
  frames_ = 0;
  check_.start();
}

void FrameReport::Painted(bool sharp) {
  if (!open_) return;
  const qint64 now = clock_.elapsed();
  longest_ = std::max(longest_, now - last_);
  last_ = now;
  ++frames_;
  if (first_ < 0) first_ = now - at_;
  if (sharp && sharp_ < 0) sharp_ = now - at_;
}

void FrameReport::End() {
  open_ = false;
  check_.stop();
  const qint64 span = clock_.elapsed() - at_;
  if (frames_ == 0) {
    std::fprintf(stderr, "tidewake: frames after %s: the play field is not on screen\n", key_.toUtf8().constData());
    return;
  }
  std::fprintf(stderr,
               "tidewake: frames after %s: key handled %lld ms, first %lld ms, sharp %lld ms, longest gap %lld ms, "
               "%d frames in %lld ms\n",
               key_.toUtf8().constData(), static_cast<long long>(handled_), static_cast<long long>(first_),
               static_cast<long long>(sharp_), static_cast<long long>(longest_), frames_, static_cast<long long>(span));
}

void FrameReport::PictureDrawn(const std::string& name, double scale, qint64 ms) {
  std::fprintf(stderr, "tidewake: picture %s at %gx drawn in %lld ms\n", name.c_str(), scale,
               static_cast<long long>(ms));
}

}  // namespace tw
