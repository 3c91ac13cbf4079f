// A game controller, read through SDL's game-controller layer (its mapping
// database names the buttons the same on every pad) with hot-plug: the first
// pad plugged in is the one that plays, and pulling it out lets go of
// everything it held.
#pragma once

#include <SDL_gamecontroller.h>

#include <array>
#include <vector>

#include "platform/services.h"

namespace tw {

// What the game reads off a pad. The four directions are the d-pad or the
// left stick pushed well over; Trigger is either trigger squeezed past half.
enum class PadButton { Up, Down, Left, Right, A, B, Y, Start, ShoulderL, ShoulderR, Trigger };
inline constexpr int kPadButtonCount = 11;
using PadButtons = std::array<bool, kPadButtonCount>;

struct PadChange {
  PadButton button;
  bool down;
};

class GamePad {
 public:
  // Starts SDL's game-controller layer; a machine without one simply has no pad.
  GamePad();
  ~GamePad();
  GamePad(const GamePad&) = delete;
  GamePad& operator=(const GamePad&) = delete;

  bool Connected() const { return pad_ != nullptr; }
  // Takes in everything SDL has seen since the last call (plug-ins, pull-outs,
  // buttons, sticks) and returns the changes of the game's buttons, in order.
  std::vector<PadChange> Poll();
  const PadButtons& Held() const { return held_; }

 private:
  void OpenFirst();
  void Close();
  // Applies the current raw state to `held_`, reporting what changed.
  void Derive(std::vector<PadChange>& changes);

  bool started_ = false;
  SDL_GameController* pad_ = nullptr;
  int padId_ = -1;
  std::array<bool, SDL_CONTROLLER_BUTTON_MAX> buttons_{};  // SDL's buttons, by SDL's numbering
  std::array<int, SDL_CONTROLLER_AXIS_MAX> axes_{};        // SDL's axes, by SDL's numbering
  PadButtons held_{};
};

// The trip's keys as a pad holds them: left and right turn the harpoon, A
// fires, the shoulders move the boat fast (slowly with a trigger held), B
// drops a depth charge and Y calls the harpoon back. A button counts only from
// a press made while the trip has the pad, so the A that pressed OK on a
// dialog does not fire the harpoon when the trip comes back under the thumb.
class PadKeys {
 public:
  void Apply(const PadChange& change, bool inPlay);
  void ReleaseAll() { armed_.fill(false); }
  std::array<bool, kKeyCount> Keys(const PadButtons& held) const;

 private:
  PadButtons armed_{};
};

}  // namespace tw
