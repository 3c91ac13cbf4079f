// Runs the game in the real program: owns the services, calls the game's
// handlers for window events and paces the frame loop with a timer (the
// program sleeps between frames; nothing spins).
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QTimer>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/press_guard.h"
#include "app/qt_services.h"
#include "app/recorder.h"
#include "app/views.h"
#include "audio/sdl_sound_output.h"
#include "game/game.h"

namespace tw {

class PadHost;

// The dialogs: windows whose way out Escape (and the pad's B) takes.
bool IsDialog(WindowId id);

class GameHost final : public QObject {
 public:
  GameHost(Surfaces& surfaces, const std::string& programFolder);
  ~GameHost() override;

  // Program start; false when the game could not start (the message is
  // then on screen and the program ends when it is answered).
  void Start();

  Game& game() { return *game_; }
  Surfaces& surfaces() { return surfaces_; }
  HiResField& large() { return large_; }

  // Layout pixels to screen pixels for every window but the game window in
  // full screen.
  double Zoom() const { return zoom_; }
  // The largest factor, in eighths, at which a window of `layout` size fits `screen`.
  static double FullScreenZoom(QSize screen, QSize layout);
  // A picture of the other windows drawn from its vectors at `scale` device
  // pixels per layout pixel (kept for the next time it is asked for).
  const QImage& Picture(const std::string& name, double scale);

  // Event handlers for the views. Each lets the game react, then shows the result.
  void Click(WindowId window, const std::string& control);
  void Check(WindowId window, const std::string& control, bool ticked);
  void Hover(WindowId window, const std::string& control);
  void CloseWindow(WindowId window);
  void KeyPress(char key);

  // The windows are a Wayland compositor's (which stacks and focuses them its own way).
  bool Wayland() const { return wayland_; }
  WindowView* View(WindowId window) { return views_[static_cast<size_t>(window)].get(); }

  // A press of a pad button or key that acts on the window in front (not
  // the trip's keys): false while it may still be meant for the window that
  // was there a moment ago (see PressGuard).
  bool TakePress() { return guard_.Press(since_.elapsed()); }
  // Stacks the shown windows as the game has them, the front one on top and
  // active: after a change of size or of full screen, whatever was in front
  // stays in front.
  void Restack();
  // Wayland: the game's front window takes the keyboard back whenever one of
  // the game's windows behind it became active (the player clicked the game
  // window behind a dialog, or a compositor that stacks only what it knows
  // focused it).
  void KeepFrontActive();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Tick();
  // Every event reaches the game through here, with one reading of the
  // clock for all of it (and, in a test run, into the record). `deliver`
  // hands the event to the game and returns why it did not reach it, as the
  // harness would say it, or nothing.
  template <class Deliver>
  void Feed(const std::string& command, Deliver deliver);
  void AfterEvent();
  void SyncViews();
  // Keys pressed while a window other than the game window has the focus:
  // the game's keys press nothing there; Escape (and Return where there is
  // only one way out) closes the dialog in front.
  bool DialogKey(const QKeyEvent& key);
  // Test builds of a scenario: a few keys that jump the game ahead.
  bool TestKey(const QKeyEvent& key);
  // Ctrl+= (Ctrl++) and Ctrl+- zoom every window; F11 and Alt+Enter put the
  // game window in full screen and back. These keys work on every window
  // and are never the game's.
  bool ZoomKey(const QKeyEvent& key);
  void StepZoom(int by);
  // The player has left the program (another program took the keyboard, or
  // the game window was minimised): a running trip pauses as P pauses it.
  void PauseForLeaving();
  void ForgetUnusedPictures();
  // Hides every window and leaves the event loop.
  void EndProgram();

  Surfaces& surfaces_;
  HiResField large_;
  double zoom_ = 1;
  std::map<std::pair<std::string, double>, QImage> pictures_;
  SteadyTick tick_;
  QtKeys keys_;
  uint64_t seed_;
  SeededRandom random_;
  SdlSoundOutput sound_;
  std::unique_ptr<Recorder> recorder_;  // test runs only
  std::unique_ptr<Game> game_;
  std::array<std::unique_ptr<WindowView>, kWindowCount> views_;
  bool startFailed_ = false;
  bool ending_ = false;
  bool testKeys_ = false;
  int speed_ = 1;
  int shownFront_ = -1;        // the front window last brought forward
  bool frontExposed_ = false;  // the front window has been on the screen since it came forward
  bool wayland_ = false;       // the windows are a Wayland compositor's
  QElapsedTimer reshown_;      // since the front window was last shown again to bring it up
  PressGuard guard_;
  QElapsedTimer since_;
  QTimer timer_;
  std::unique_ptr<PadHost> pad_;
};

}  // namespace tw
