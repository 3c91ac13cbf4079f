// The real windows: thin views that show what the game's window model says
// and report clicks, check boxes and mouse moves back to the host.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <map>

#include "game/game.h"

namespace tw {

class GameHost;

// A picture box that reports clicks and the mouse passing over it.
class PictureBox final : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> onClick;
  std::function<void()> onHover;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
};

// A label drawn with a dark outline round every letter, so it reads over
// any part of the sky and sea.
class OutlinedLabel final : public QLabel {
 public:
  using QLabel::QLabel;
  QColor outline;
  int outlineWidth = 4;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

// A check box in the game's own colours: a navy box with a light frame and a
// bold tick, and the whole of it (box and caption) one target for the mouse.
class GameCheckBox final : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  void paintEvent(QPaintEvent* e) override;
  bool hitButton(const QPoint& pos) const override;
};

// The play field: shows the game's back buffer.
class PlayField final : public QWidget {
 public:
  PlayField(QWidget* parent, const Surface& buffer) : QWidget(parent), buffer_(buffer) {}

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  const Surface& buffer_;
};

class WindowView final : public QWidget {
 public:
  WindowView(GameHost& host, WindowId id);
  // Brings every widget in line with the model.
  void Sync();

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void Build();
  QWidget* Parent(const std::string& control);

  GameHost& host_;
  WindowId id_;
  std::map<std::string, QWidget*> widgets_;
  std::map<std::string, std::string> shownPicture_;
  bool centred_ = false;
};

}  // namespace tw
