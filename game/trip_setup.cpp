// Setting up a trip: clock, target, the item-derived values, the boat,
// harpoon and rope, and a fresh sea.
#include <cmath>

#include "game/game.h"

namespace tw {

int32_t TripTarget(int n) {
  // n^3 / 10 is the only fractional part; the sum is rounded halves to even.
  const int32_t whole = 10 * n * (n + 1) + 100 * n - 40 * (n - 1);
  const int32_t r = ToLong(double(n) * n * n / 10.0 + whole);
  return 10 * Floor(r / 10.0);
}

void Game::StartTrip() {
  Window& form1 = ui[WindowId::Form1];
  s.tripNumber = static_cast<int16_t>(s.tripNumber + 1);
  const int n = s.tripNumber;
  s.tripClock = static_cast<int16_t>(60 + 20 * s.Count(kMagicTimer));
  form1["Label1"].caption = std::to_string(s.money);
  s.tripEarnings = 0;
  s.tripTarget = TripTarget(n);
  form1["Label5"].caption = "Target : 0 / " + std::to_string(s.tripTarget);
  form1["Label7"].caption = std::to_string(s.tripClock);
  form1["Label3"].caption = "Trip " + std::to_string(n);
  RefreshItemList();
  DeriveItemValues();

  // The giant clam starts shut somewhere on the left half of the seabed.
  s.clamState = 5;
  s.clamFrame = 0;
  s.clamCount = 0;
  s.clamWait = static_cast<int16_t>(Floor(Rnd() * 250) + 150);
  s.clamX = static_cast<int16_t>(Floor(Rnd() * 150) + 50);

  s.boatX = 160;
  s.boatY = 83;
  s.harpoonAngle = 0;
  s.harpoonState = HarpoonState::Idle;
  s.harpoonX = kBoatW / 2.0f + s.boatX;
  s.harpoonY = s.boatY - 10 + kBoatH / 2.0f;
  s.chargeFuse = 0;
  // Nor does an explosion of the last trip go on: its blast would catch
  // (and pay) the new trip's fish, and it would fade over the banner.
  s.blastTime = 0;

  s.rope.assign(8, RopePoint{});
  for (int i = 0; i < 8; ++i) {
    RopePoint& p = s.rope[static_cast<size_t>(i)];
    p.x = kBoatW / 2.0f + s.boatX;
    p.y = kBoatH / 2.0f + s.boatY + 10.0f * i;
    p.step = s.harpoonSpeed;
  }
  s.rope[7].targetX = s.harpoonX;
  s.rope[7].targetY = s.harpoonY;
  EmptyBubbles();

  BuildSeaTables();
  PlaceSeabedItems();
  const int highestSpecies = static_cast<int>(s.species.size()) - 1;
  for (int i = 0; i < 6; ++i) {
    const int k = Floor(Rnd() * highestSpecies + 1);
    SpawnFish(i, k);
    s.fishPool[static_cast<size_t>(i)].x = static_cast<int16_t>(Floor(Rnd() * 640));
  }

  s.bannerWidth = 0;
  s.bannerHold = 40;
  s.bannerClosing = 1;
  s.clockRunning = false;
  s.inputEnabled = false;
  s.keyZ = 0;
  s.keyX = 0;

  // The first trip of a game from the title screen starts track 1 if none
  // is chosen, unless music is off: the game window's activation, which
  // comes after this, would only stop it again at once.
  if (TagNumber(ui[WindowId::splash].tag) == 0 && MusOn()) {
    bool anySelected = false;
    for (int i = 0; i < 3; ++i) anySelected |= form1["track(" + std::to_string(i) + ")"].border;
    if (!anySelected) {
      form1["track(0)"].border = true;
      StartMusic("T1.mp3", true);
    }
  }
  RunFrameLoop();
}

// The values the items decide, from their counts: pool sizes, harpoon speed,
// return speed and turning rate.
void Game::DeriveItemValues() {
  s.fishCount = static_cast<int16_t>(12 + 10 * s.Count(kFishFood));
  s.seabedCount = static_cast<int16_t>(20 + 30 * s.Count(kPirateMap));
  const int steel = s.Count(kSteelHarpoon), meteor = s.Count(kMeteorHarpoon);
  s.reelDivisor = 6.0f - 1.2f * s.Count(kRewinder) - 0.7f * steel - 0.7f * meteor;
  s.aimStep = 2.0f * s.Count(kVitaminDrink) + 1.0f;
  s.harpoonSpeed = ToInteger(2 * steel + 11.5 + 2.5 * meteor);
}

}  // namespace tw
