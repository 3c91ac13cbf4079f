// Keeps a press meant for one window from acting on the next. A player who
// taps A to fire as the clock runs out, or hammers it, must not press PLAY
// AGAIN, GO SHOPPING or BUY on the window that has just come up in front of
// the trip. Buttons and keys act on a window only as they go down (one held
// across the change does nothing there until it is pressed again); and a
// press within a short grace after the window came up does nothing either,
// nor does one within the grace after such a refused press, so hammering
// never gets through: the player has to stop, see the window, and press on
// purpose.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tw {

class PressGuard {
 public:
  // How long after a window comes to the front (or after a refused press) a
  // press is still taken for one meant for what was there before. A quick
  // player fires again 200 to 400 ms after seeing the harpoon home, and the
  // press reaches the game up to 45 ms later (the pad is read every 20 ms,
  // a frame is 25 ms). Half a second covers a shot begun on the last frame
  // of a trip and is shorter than anyone takes to read a new window and
  // choose a button on it.
  static constexpr int64_t kGraceMs = 500;

  // Another window came to the front at `nowMs` (or the program did).
  void FrontChanged(int64_t nowMs) { quietFrom_ = nowMs + kGraceMs; }
  // What is in front as of `nowMs`: the window and what a press could act on
  // there. Buttons coming up on the window in front (PLAY AGAIN at the end
  // of the ending) make it a new window as much as another one coming up.
  void Shown(int front, std::vector<std::string> targets, int64_t nowMs) {
    if (front == front_ && targets == targets_) return;
    front_ = front;
    targets_ = std::move(targets);
    FrontChanged(nowMs);
  }
  // A button or key went down at `nowMs`: true when it may act on the
  // window in front.
  bool Press(int64_t nowMs) {
    if (nowMs >= quietFrom_) return true;
    quietFrom_ = nowMs + kGraceMs;
    return false;
  }

 private:
  int64_t quietFrom_ = 0;  // presses are taken from this time on
  int front_ = -1;
  std::vector<std::string> targets_;
};

}  // namespace tw
