// The game controller in the real program. During a trip the pad plays: its
// buttons hold the game's keys in the same key state the keyboard feeds. On
// every other window (and on the game window while it is paused) the d-pad
// moves a focus ring between the window's buttons, boxes and shop items, A
// presses, B takes a dialog's way out and Start is the pause key.
//
// SDL is asked about the pad from a timer: often while a pad is plugged in,
// once a second otherwise, only to notice one being plugged in.
#pragma once

#include <QObject>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>

#include "app/game_pad.h"
#include "app/pad_focus.h"
#include "app/qt_services.h"
#include "app/virtual_pad.h"

namespace tw {

class GameHost;

// The pad's focus, drawn over the focused control in the game's colours.
class FocusRing final : public QWidget {
 public:
  explicit FocusRing(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* e) override;
};

class PadHost final : public QObject {
 public:
  PadHost(GameHost& host, QtKeys& keys);

  // Brings the focus ring in line with the windows (the host calls it after
  // every change it shows).
  void Sync();
  // The program is ending: the pad presses nothing more.
  void Stop();

 private:
  void Poll();
  // The trip has the pad: the game window in front and active, its frame
  // loop running and not paused.
  bool InPlay() const;
  // The front window takes the pad's focus and presses (false during a trip
  // and while the game stands still over a won game).
  bool Navigable(WindowId front) const;
  void Press(PadButton button);
  void NameShopItem();

  GameHost& host_;
  QtKeys& keys_;
  GamePad pad_;
  PadKeys tripKeys_;
  PadFocus focus_;
  std::unique_ptr<VirtualPadScript> script_;      // test runs only
  std::array<FocusRing*, kWindowCount> rings_{};  // owned by their windows
  QTimer timer_;
  std::string named_;  // the shop item last named
  bool stopped_ = false;
};

}  // namespace tw
