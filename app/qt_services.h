// The platform services for the real program.
#pragma once

#include <QKeyEvent>
#include <array>
#include <chrono>
#include <cstdint>

#include "platform/services.h"

namespace tw {

// Milliseconds since the machine started (or, for a recorded test run, since
// the program started), as a 32-bit counter that wraps. The host reads the
// clock once for each event and each pass of its loop (`Latch`): everything
// the game does for it sees that one reading, as a replay of it will. A
// speed above 1 makes game time run that many times faster (for tests that
// play long scenes in the real window).
class SteadyTick final : public TickSource {
 public:
  explicit SteadyTick(int speed = 1) : speed_(speed < 1 ? 1 : speed) {}
  uint32_t Now() override { return latched_; }
  uint32_t Latch() {
    latched_ = static_cast<uint32_t>((Milliseconds() - origin_) * speed_);
    return latched_;
  }
  // From now on the counter reads 0 at this moment.
  void StartAtZero() {
    origin_ = Milliseconds();
    latched_ = 0;
  }
  int Speed() const { return speed_; }

 private:
  static int64_t Milliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  int speed_;
  int64_t origin_ = 0;
  uint32_t latched_ = 0;
};

// Which of the game's keys are held, from the key events already handled
// and from a game controller. Auto-repeat is ignored, so a held key never
// looks released between its repeats; losing the focus releases everything,
// so a key let go elsewhere does not stay held for ever.
class QtKeys final : public KeyState {
 public:
  bool IsHeld(Key key) override { return held_[static_cast<size_t>(key)] || pad_[static_cast<size_t>(key)]; }
  // True when the event is one of the game's keys (and was taken in).
  bool Handle(const QKeyEvent& event, bool pressed);
  void ReleaseAll() {
    held_.fill(false);
    pad_.fill(false);
  }
  // The keys a game controller holds, as of its last reading.
  void SetPad(const std::array<bool, kKeyCount>& keys) { pad_ = keys; }

 private:
  std::array<bool, kKeyCount> held_{};
  std::array<bool, kKeyCount> pad_{};
};

inline bool QtKeys::Handle(const QKeyEvent& event, bool pressed) {
  Key k;
  switch (event.key()) {
    case Qt::Key_Left: k = Key::Left; break;
    case Qt::Key_Right: k = Key::Right; break;
    case Qt::Key_Space: k = Key::Space; break;
    case Qt::Key_Z: k = Key::Z; break;
    case Qt::Key_X: k = Key::X; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: k = Key::Enter; break;
    case Qt::Key_Up: k = Key::Up; break;
    case Qt::Key_A: k = Key::A; break;
    case Qt::Key_S: k = Key::S; break;
    default: return false;
  }
  if (!event.isAutoRepeat()) held_[static_cast<size_t>(k)] = pressed;
  return true;
}

}  // namespace tw
