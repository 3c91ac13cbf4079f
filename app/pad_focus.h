// Where the pad's focus is on the game's windows, and where a push of the
// d-pad moves it. Works on the windows' model only, so it is the same for
// the real windows and for a test.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "screens/windows.h"

namespace tw {

enum class PadMove { Up, Down, Left, Right };

// The controls of a window the pad can press: its buttons and check boxes and
// the pictures that take a click (the shop's items, the jukebox's tracks),
// while they are shown, enabled and inside the window's shown height. In
// reading order: top to bottom, then left to right.
std::vector<std::string> PadTargets(const Window& w);

// The target a push leads to from `from`: the nearest one whose centre lies
// that way, a step across the push counting double, so that down from a
// button finds the one under it before a nearer one off to the side. `from`
// itself when nothing lies that way.
std::string PadStep(const Window& w, const std::string& from, PadMove move);

class PadFocus {
 public:
  // The focused control of the window, kept where it was when the window
  // comes back to the front and still has it; otherwise the window's first
  // target (No on a question, CANCEL on an item's dialog, so a stray press
  // never says Yes or buys).
  // Empty when the window has nothing the pad can press.
  const std::string& On(const Window& w, WindowId id);
  void Move(const Window& w, WindowId id, PadMove move);

 private:
  std::array<std::string, kWindowCount> focus_;
};

}  // namespace tw
