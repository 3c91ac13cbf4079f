// The sea-life tests' fixture: a game out of the title screen's way, with
// creatures and seabed items placed by hand and the random numbers scripted.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/imaging.h"
#include "sea/fish_pool.h"
#include "tests/fixture.h"

namespace tw {

// The sea's own seed, so that what a test does not script stays as it was.
inline HarnessOptions SeaOptions() {
  HarnessOptions o = DefaultOptions();
  o.seed = 11;
  return o;
}

class SeaTest : public GameTest {
 protected:
  SeaTest() : GameTest(SeaOptions()) { Sounds(); }

  // The tables of trip `trip` with the items owned now; `fish` and `items`
  // resize the pools afterwards so that only the slots a test uses exist.
  void BuildSea(int trip, int fish = -1, int items = -1) {
    st().tripNumber = static_cast<int16_t>(trip);
    game().DeriveItemValues();
    game().BuildSeaTables();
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
};

}  // namespace tw
