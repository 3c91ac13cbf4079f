// The game's keys as a trip takes them. One rule for every way a trip
// stops and starts again (a pause, a dialog or question in front, the trip's
// end, another screen, the program losing the focus): a key counts for the
// trip only from a press made while the trip is played. Whenever play stops,
// every key is let go for the trip; a key still held down through the stop
// counts again only once it is lifted and pressed again. So Space held
// through WELL DONE does not fire in the next trip, and the Enter that was
// down when P was pressed drops no charge on resuming.
#pragma once

#include <array>

#include "platform/services.h"

namespace tw {

class PlayKeys {
 public:
  // A key goes down. Pressed while the trip is played it counts at once;
  // otherwise it only counts after it has been lifted and pressed again. A
  // press of a key already down is the keyboard's repeat: nothing new.
  void Press(Key key, bool inPlay) {
    const auto k = static_cast<size_t>(key);
    if (down_[k]) return;
    down_[k] = true;
    counts_[k] = inPlay;
  }
  void Release(Key key) {
    const auto k = static_cast<size_t>(key);
    down_[k] = false;
    counts_[k] = false;
  }
  // Whether the trip is played now; the host says so after everything that
  // may have stopped it. Play stopped lets every key go for the trip.
  void Follow(bool inPlay) {
    if (!inPlay) counts_.fill(false);
  }
  // Down, as the player holds it.
  bool Down(Key key) const { return down_[static_cast<size_t>(key)]; }
  // Held, as the trip reads it.
  bool Counts(Key key) const { return counts_[static_cast<size_t>(key)]; }

 private:
  std::array<bool, kKeyCount> down_{};
  std::array<bool, kKeyCount> counts_{};
};

}  // namespace tw
