// A game built directly on test services, for the sea-life tests: random
// numbers come from a queue the test fills (then from a seeded sequence),
// time moves only when the test says, every sound call is written down.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "render/imaging.h"
#include "sea/fish_pool.h"
#include "sim/harness.h"
#include "tests/fixture.h"

namespace tw {

class ScriptedRandom final : public Random {
 public:
  std::deque<double> queue;
  int drawn = 0;
  double Rnd() override {
    ++drawn;
    if (queue.empty()) return fallback_.Rnd();
    const double v = queue.front();
    queue.pop_front();
    return v;
  }

 private:
  SeededRandom fallback_{11};
};

// The value that makes Int(Rnd x n) come out as k.
inline double Pick(int k, int n) { return (k + 0.5) / n; }

class SeaTest : public ::testing::Test {
 protected:
  SeaTest() : surfaces_(LoadedSurfaces()), game_(Services{tick_, keys_, random_, sound_, surfaces_, "."}) {
    tick_.now = 100000;
    game_.ProgramStart();  // loads the sound bank
    sound_.TakeLog();
  }

  GameState& st() { return game_.s; }
  Game& game() { return game_; }

  // The tables of trip `trip` with the items owned now; `fish` and `items`
  // resize the pools afterwards so that only the slots a test uses exist.
  void BuildSea(int trip, int fish = -1, int items = -1) {
    st().tripNumber = static_cast<int16_t>(trip);
    game_.DeriveItemValues();
    game_.BuildSeaTables();
    if (fish >= 0) st().fishPool.assign(static_cast<size_t>(fish), Fish{});
    if (items >= 0) st().seabedItems.assign(static_cast<size_t>(items), SeabedItem{});
  }

  // Puts a copy of species `k` into `slot`, facing right (or left), at (x, y).
  Fish& Place(size_t slot, int k, int x, int y, bool left = false) {
    Fish& f = st().fishPool[slot];
    f = st().species[static_cast<size_t>(k)];
    f.x = static_cast<int16_t>(x);
    f.y = static_cast<int16_t>(y);
    if (left) {
      f.speed = static_cast<int16_t>(-f.speed);
      FaceLeft(f);
    }
    return f;
  }

  SeabedItem& PlaceItem(size_t slot, int kind, int x, int y = 448) {
    SeabedItem& item = st().seabedItems[slot];
    item = st().seabedKinds[static_cast<size_t>(kind)];
    item.x = static_cast<int16_t>(x);
    item.y = static_cast<int16_t>(y);
    return item;
  }

  void Item(int item, int count) { st().inventory[static_cast<size_t>(item)].count = static_cast<uint8_t>(count); }
  void Sfx(bool on) { game_.ui[WindowId::opts]["sfx_on"].checked = on ? 1 : 0; }
  void Script(std::initializer_list<double> values) { random_.queue.insert(random_.queue.end(), values); }
  std::vector<std::string> Sounds() { return sound_.TakeLog(); }

  // Whether the picture has a drawn (not key-coloured) pixel at (x, y).
  static bool Drawn(const Surface& pic, int x, int y) {
    const int32_t p = PixelAt(pic, x, y);
    return p != -1 && p != kMagenta;
  }
  // The sheet picture of a creature and the corner of its first swim frame.
  const Surface& SheetOf(const Fish& f) { return surfaces_.sprites[static_cast<size_t>(f.sheet * 2 + f.facingLeft)]; }
  bool DrawnAt(const Fish& f, int dx, int dy, int frame = 0) {
    const int cw = st().cellWidth[f.sheet], ch = st().cellHeight[f.sheet];
    return Drawn(SheetOf(f), (f.cellCol + frame) * cw + dx, f.cellRow * ch + dy);
  }

  FakeTick tick_;
  FakeKeys keys_;
  ScriptedRandom random_;
  RecordingSoundOutput sound_;
  Surfaces surfaces_;
  Game game_;
};

inline bool Contains(const std::vector<std::string>& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

}  // namespace tw
