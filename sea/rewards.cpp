// The toy doll's reward: landing it hands the player every item at once.
#include "game/game.h"

namespace tw {

void Game::VaderDollReward() {
  PlaySound(s.sounds.sndStw03);
  if (SfxOn() && !services_.sound.ChannelIsActive(s.sounds.sndEngine)) services_.sound.SamplePlay(s.sounds.sndEngine);
  for (auto& item : s.inventory) item.count = 1;
  s.inventory[kDepthCharge].count = 3;
  s.tripClock = static_cast<int16_t>(s.tripClock + 20);
  // The harpoon values change at once; the pools keep their size until the
  // next trip.
  DeriveItemValues();
  s.seabedItems[0].value = "1500";
  RefreshItemList();
}

}  // namespace tw
