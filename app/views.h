// The real windows: thin views that show what the game's window model says
// and report clicks, check boxes and mouse moves back to the host.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_report.h"
#include "game/game.h"
#include "render/hires_field.h"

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
  double outlineWidth = 4;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

// Words set as a block: wrapped inside a margin, the lines a little apart,
// each centred or flush left, the block in the middle from top to bottom or
// at the top. What does not fit is pulled closer before it is cut.
class TextBlock final : public QLabel {
 public:
  using QLabel::QLabel;
  double zoom = 1;
  double marginX = 8;    // layout pixels, left and right
  double marginY = 4;    // layout pixels, top and bottom
  double spacing = 1.2;  // line pitch as a share of the font's height
  enum class Align { Centre, Left, CentreWhenShort };
  Align align = Align::Centre;
  bool middle = true;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

// A check box in the game's own colours: a navy box with a light frame and a
// bold tick, and the whole of it (box and caption) one target for the mouse.
class GameCheckBox final : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;
  double zoom = 1;

 protected:
  void paintEvent(QPaintEvent* e) override;
  bool hitButton(const QPoint& pos) const override;
};

// The play field: shows the game's back buffer, or, when the window is
// zoomed or the screen has more pixels than the layout, the same frame drawn
// at the screen's own pixels.
class PlayField final : public QWidget {
 public:
  PlayField(QWidget* parent, const Surface& buffer, HiResField& large);
  double zoom = 1;
  // Repaints what the newest frame changed (nothing when no frame is new).
  void ShowFrame();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  // The field at its new scale, once its pictures are drawn, shown whole.
  void TakeUpScale();

  const Surface& buffer_;
  HiResField& large_;
  FrameReport* report_;  // null unless the frames are reported
  QTimer poll_;          // runs while a new scale is drawn
  uint64_t shownFrames_ = 0;
};

class WindowView;

// The game window's full-screen face: a window of its own that keeps a
// screen-sized buffer while hidden. Resizing the game window to the screen
// instead makes the display hand out a new screen-sized buffer, filled page
// by page before the first frame shows: a tenth of a second or more on a 4K
// screen. The window's controls move into it and back.
class FullScreenShell final : public QWidget {
 public:
  explicit FullScreenShell(WindowView& view);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  WindowView& view_;
};

class WindowView final : public QWidget {
 public:
  WindowView(GameHost& host, WindowId id);
  // Brings every widget in line with the model.
  void Sync();
  // Layout pixels to screen pixels: every control keeps its place in the
  // layout, and each screen pixel belongs to exactly the control whose
  // layout pixels it shows. The game window in full screen keeps its own
  // factor, the largest that fits the screen.
  void SetZoom(double zoom);
  void SetFullScreen(bool on);
  bool FullScreen() const { return fullScreen_; }
  // In full screen or maximised the window is larger than its layout: the
  // layout stands centred in it at the largest factor that fits.
  bool Filled() const { return fullScreen_ || maximised_; }
  double Zoom() const { return Filled() ? fullZoom_ : zoom_; }
  // The window on screen that shows this one: itself, or its full-screen face.
  QWidget* Top();
  // What holds the controls, wherever the window is shown.
  QWidget* Stage() const { return stage_; }
  // Readies the full-screen face for the screen the window is on, so that
  // going into full screen later is quick. Meant for an idle moment.
  void PrepareFullScreen();
  // Stays the dialog of `behind` (null: a window of its own) while shown,
  // when `behind` moves into full screen or out of it.
  void FollowBehind(WindowView* behind);

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend class FullScreenShell;
  FullScreenShell& Shell();
  // Shows the window (or its full-screen face) on the screen it belongs to.
  void ShowOnScreen();
  // In full screen the layout stands in the middle of the screen.
  void CentreStage();
  void Build();
  // Made the dialog of `behind` (null: a window of its own) before it is shown.
  void KeepOver(WindowView* behind);
  // The window was maximised or given back its size, by the program or not
  // (Qt's own title bar offers a maximise box where the compositor draws
  // none, whatever the window's size limits).
  void FollowWindowState(Qt::WindowStates states);
  void LeaveMaximised();
  // Where a window comes up: a message box over the window it answers, the
  // others in the middle of the screen; every one wholly on the screen.
  void Place(WindowView* behind);
  // The message box's own look: its frame, its title inside it, the sign.
  void PaintMessageBox(QPainter& p);
  // Sizes and places every widget, its font and pictures for the zoom.
  void Relayout();
  QRect ToScreen(int x, int y, int w, int h) const;
  void ShowPicture(const std::string& name, QLabel* box, const std::string& picture);
  QWidget* Parent(const std::string& control);

  GameHost& host_;
  WindowId id_;
  std::map<std::string, QWidget*> widgets_;
  std::map<std::string, std::string> shownPicture_;
  // What each widget was last given of its control's words, lines and picture.
  struct Shown {
    std::string caption;
    std::vector<std::string> lines;
    std::string picture;
    bool border = false;
    bool valid = false;
  };
  std::map<QWidget*, Shown> shown_;
  std::map<QWidget*, QFont> fonts_;  // each widget's font at 1x
  QWidget* stage_ = nullptr;         // holds the controls; centred in full screen
  bool centred_ = false;
  double zoom_ = 1;
  double fullZoom_ = 1;
  bool fullScreen_ = false;
  QPoint windowedAt_;  // where the window stood before full screen
  bool maximised_ = false;
  bool leavingMaximised_ = false;  // asked to be its own size again, not yet given it
  QPointer<QWindow> followed_;     // the window handle whose state changes are followed
  std::unique_ptr<FullScreenShell> shell_;
};

}  // namespace tw
