// A trip under way with an empty, quiet sea, for the boat and harpoon tests:
// nothing swims, nothing lies on the seabed and the clam is out of reach, so a
// shot flies its full course.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "tests/fixture.h"

namespace tw {

class BoatTest : public GameTest {
 protected:
  // New game, past the banner, the sea emptied, sound log cleared.
  void Playing() {
    NewGame();
    PastBanner();
    CalmSea();
    Sounds();
    heard_.clear();
  }

  void CalmSea() {
    for (Fish& f : st().species) f.rarity = 0;
    for (Fish& f : st().fishPool) f = Fish{};
    for (SeabedItem& item : st().seabedItems) item.name.clear();
    st().clamX = -2000;
  }

  void Give(Item item, int count) {
    st().inventory[item].count = static_cast<uint8_t>(count);
    game().DeriveItemValues();
  }

  void Hold(const std::vector<Key>& keys, bool held = true) {
    for (Key k : keys) harness().SetKey(k, held);
  }
  void ReleaseAll() {
    for (const KeyNameRow& row : kKeyNameRows) harness().SetKey(row.key, false);
  }

  // Holds the keys for exactly one frame.
  void Tap(const std::vector<Key>& keys) {
    Hold(keys);
    Frames(1);
    Hold(keys, false);
  }

  // Runs n frames 25 ms apart, keeping what they played (the harness hands
  // each frame's sound calls to the trace and drops them when there is none).
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      harness().tick().now += 25;
      game().Pump();
      for (std::string& line : harness().sound().TakeLog()) heard_.push_back(std::move(line));
    }
  }

  // The sound calls heard since the last look that contain `what`; they are
  // taken out of the record, the others stay for a later look.
  std::vector<std::string> SoundsOf(const std::string& what) {
    for (std::string& line : harness().sound().TakeLog()) heard_.push_back(std::move(line));
    std::vector<std::string> out, rest;
    for (std::string& line : heard_) (line.find(what) != std::string::npos ? out : rest).push_back(std::move(line));
    heard_.swap(rest);
    return out;
  }

  std::vector<std::string> heard_;

  float PivotX() { return kBoatW / 2.0f + st().boatX; }
  float PivotY() { return st().boatY - 10 + kBoatH / 2.0f; }
};

}  // namespace tw
