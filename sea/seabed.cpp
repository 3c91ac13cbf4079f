// Treasures and junk on the seabed: the kinds, their placement at trip
// start, their glints, and carrying a hooked one up.
#include "sea/seabed.h"

#include "game/game.h"

namespace tw {

void Game::BuildSeabedKinds() {
  s.seabedKinds.assign(kSeabedKindCount, SeabedItem{});
  const bool map = s.Count(kPirateMap) == 1;
  for (size_t k = 0; k < kSeabedKindCount; ++k) {
    const SeabedKindRow& r = kSeabedKinds[k];
    SeabedItem& item = s.seabedKinds[k];
    item.name = r.name;
    item.value = r.value;
    item.rarity = r.rarity;
    item.cellCol = r.cellCol;
    item.cellRow = r.cellRow;
    item.weight = r.weight;
    item.glints = r.glints;
    item.small = r.small;
  }
  if (s.Count(kPearlCase) == 1) s.seabedKinds[kPearlKind].value = "1500";
  if (map) {
    s.seabedKinds[2].rarity = 30;
    s.seabedKinds[3].rarity = 30;
  }
}

// The wait before the next glint and where on the item it will shine.
void Game::NextGlint(SeabedItem& item) {
  item.glintDelay = static_cast<int16_t>(Floor(Rnd() * 150) + 200);
  const int spread = item.small ? 5 : 21, shift = item.small ? 2 : 10;
  item.glintDx = static_cast<int16_t>(Floor(Rnd() * spread) - shift);
  item.glintDy = static_cast<int16_t>(Floor(Rnd() * spread) - shift);
}

void Game::SetGlintStart(SeabedItem& item) {
  item.glintTick = ToInteger((Floor(Rnd() * 150) + 200) / 2.0);
  NextGlint(item);
}

void Game::PlaceSeabedItems() {
  auto& items = s.seabedItems;
  auto place = [this](SeabedItem& slot, int kind) {
    slot = s.seabedKinds[static_cast<size_t>(kind)];
    slot.x = static_cast<int16_t>(Floor(Rnd() * 640) - 32);
    slot.y = 448;
    if (slot.glints) SetGlintStart(slot);
  };
  items[0] = s.seabedKinds[kPearlKind];
  items[0].y = 453;
  items[0].x = static_cast<int16_t>(s.clamX + 2);
  SetGlintStart(items[0]);

  const bool map = s.Count(kPirateMap) == 1;
  if (map) {
    for (size_t j = 1; j <= 4 && j < items.size(); ++j) place(items[j], Floor(Rnd() * 4) + 2);
  }
  // The fourth map treasure stays only if the roll for its slot fails.
  for (size_t j = map ? 4 : 1; j < items.size(); ++j) {
    const int r = Floor(Rnd() * 100);
    const int k = std::min(Floor(Rnd() * 9) + 1, 9);
    if (r <= s.seabedKinds[static_cast<size_t>(k)].rarity) place(items[j], k);
  }
  // A toy doll lies on the seabed of trip 10 for a player who has never
  // brought anything up from the depths, carries the charm and no timer.
  if (s.tripNumber == 10 && s.Count(kLuckyCharm) == 1 && s.Count(kMagicTimer) == 0 && s.totalStuff == 0 &&
      items.size() > 1) {
    items[1] = s.seabedKinds[kVaderDollKind];
    items[1].x = static_cast<int16_t>(Floor(Rnd() * 640) - 32);
    items[1].y = 448;
  }
}

void Game::UpdateSeabedItems() {
  const double landingLine = s.boatY + kBoatH / 1.5;
  for (SeabedItem& item : s.seabedItems) {
    if (!item.name.empty() && !item.hooked && !item.landed && item.glints) {
      item.glintTick = static_cast<int16_t>(item.glintTick + 1);
      if (item.glintTick >= item.glintDelay) item.glintAngle = static_cast<int16_t>(item.glintAngle + 15);
    }
    if (item.glintAngle >= 360) {
      item.glintTick = 0;
      NextGlint(item);
      item.glintAngle = 0;
    }
    if (!item.name.empty() && item.landed) {
      item.weight = 0;
      item.y = static_cast<int16_t>(item.y - 4);
    }
    if (!item.name.empty() && item.hooked) {
      item.x = ToInteger(s.tipX - 32);
      item.y = ToInteger(s.tipY - 32);
    }
    if (!item.name.empty() && item.hooked && item.y < landingLine) {
      item.landed = true;
      item.hooked = false;
      if (SfxOn() && !item.landSoundDone) {
        item.landSoundDone = true;
        services_.sound.SamplePlay(s.sounds.sndOutWater);
      }
      if (IsVaderDoll(item.name)) VaderDollReward();
    }
  }
}

}  // namespace tw
