// The fish pool: spawning creatures, their swimming, and carrying hooked
// ones up to the boat.
#include "sea/fish_pool.h"

#include <algorithm>
#include <cmath>

#include "game/game.h"

namespace tw {

void Game::SpawnFish(int slot, int species) {
  Fish& f = s.fishPool[static_cast<size_t>(slot)];
  f = s.species[static_cast<size_t>(species)];
  if (f.minTrip > s.tripNumber) f = s.species[0];
  // The draw is a single; a double just below 1 must not round up to 1 and
  // put the creature one pixel below its band.
  const float r1 = std::min(static_cast<float>(Rnd()), std::nextafter(1.0f, 0.0f));
  f.y = ToInteger(std::floor(static_cast<float>(f.depthTo - f.depthFrom) * r1) + f.depthFrom + 1);
  const int side = Floor(2 * Rnd());
  const int cw = s.cellWidth[f.sheet];
  f.x = ToInteger(side * (2 * cw + kFieldW) - cw);
  // Entering from the right means swimming left, drawn from the mirrored sheet.
  const int sign = kFieldW - f.x > 0 ? 1 : (kFieldW - f.x < 0 ? -1 : 0);
  f.speed = static_cast<int16_t>(f.speed * sign);
  if (f.speed < 0) FaceLeft(f);
}

void FaceLeft(Fish& f) {
  const int mirror = 9 - 7 * f.sheet;
  f.cellCol = static_cast<uint8_t>(mirror - f.cellCol);
  f.hookedCol = static_cast<int16_t>(mirror - f.hookedCol);
  f.facingLeft = 1;
}

void Game::UpdateSeaLife() {
  const double landingLine = s.boatY + kBoatH / 1.5;
  for (size_t i = 0; i < s.fishPool.size(); ++i) {
    Fish& f = s.fishPool[i];
    const int cw = s.cellWidth[f.sheet];
    if (!f.name.empty() && f.landed) {
      f.weight = 0;
      f.y = static_cast<int16_t>(f.y - 4);
    }
    // The respawn roll: one frame in fifteen a free or departed slot may
    // receive a creature, if the drawn species' rarity allows. A catch on
    // the harpoon or on its way into the boat has not departed, wherever
    // the harpoon has carried it.
    const bool departed = !f.hooked && !f.landed && (f.x < -cw || f.x > kFieldW + cw);
    if (f.name.empty() || departed) {
      if (Floor(Rnd() * 15) == 0) {
        const int k = std::min(Floor(Rnd() * 20), 19);
        if (Floor(Rnd() * 1000) + 1 <= s.species[static_cast<size_t>(k)].rarity) SpawnFish(static_cast<int>(i), k);
      }
    }
    if (!f.name.empty() && !f.hooked && !f.landed) {
      f.y = ToInteger(f.waveAmp * std::cos(f.x * 3.1415926535 / (double(f.waveLength) + 1)) + f.y);
      if (f.dartStep == 666) {
        f.x = static_cast<int16_t>(f.x + f.speed);
      } else {
        f.dartStep = static_cast<int16_t>(f.dartStep + 1);
        if (f.dartStep < 10) {
          f.x = static_cast<int16_t>(f.x + f.speed);
        } else {
          f.x = ToInteger(double(f.speed) / f.dartStep * 10 + f.x);
        }
        if (f.dartStep >= 80) f.dartStep = 0;
      }
    }
    const int fcw = s.cellWidth[f.sheet];
    const int fch = s.cellHeight[f.sheet];
    if (!f.name.empty() && f.hooked && !f.landed) {
      f.x = ToInteger(s.tipX - fcw / 2.0);
      f.y = ToInteger(s.tipY - fch / 2.0);
    }
    if (!f.name.empty() && f.y < landingLine) {
      f.landed = true;
      f.hooked = false;
      if (SfxOn() && !f.landSoundDone) {
        f.landSoundDone = true;
        services_.sound.SamplePlay(s.sounds.sndOutWater);
      }
    }
  }
  UpdateSeabedItems();
}

}  // namespace tw
