// A test switch (TIDEWAKE_REPORT_FRAMES=1): how long the game window goes
// without a new frame when its size changes. Each zoom or full screen key
// starts a reading (the key handling says so); the play field reports every
// paint. On stderr, per key: how long the key itself took, when the first
// frame came, when the field was first drawn at its own scale (before that
// the window may show a smaller frame scaled up), and the longest wait
// between two frames, the key's own wait included. A report, not a check:
// the figures depend on the machine and what else runs on it.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

namespace tw {

class FrameReport final : public QObject {
 public:
  // The report when the switch is on, else nullptr.
  static FrameReport* Get();

  // A zoom or full screen key, by name, is about to be handled: a reading starts.
  void Begin(const QString& key);

  // The play field has painted a frame; `sharp`: drawn at the window's own
  // scale.
  void Painted(bool sharp);
  // A picture of the other windows drawn afresh at a new size.
  void PictureDrawn(const std::string& name, double scale, qint64 ms);

 private:
  FrameReport();
  void End();

  QElapsedTimer clock_;
  QTimer check_;  // ends a reading once it has run its course
  bool open_ = false;
  QString key_;
  qint64 at_ = 0, handled_ = -1, first_ = -1, sharp_ = -1, last_ = 0, longest_ = 0;
  int frames_ = 0;
};

}  // namespace tw
