// The trip clock and the money tally.
#include "game/game.h"

namespace tw {

void Game::UpdateTripClock() {
  if (!ui[WindowId::Form1].visible) return;
  if (Elapsed(Now(), s.lastClockTick) < 1000) return;
  s.lastClockTick = Now();
  if (s.tripClock == 1) PlaySound(s.sounds.sndHorn);
  // The trip ends only once everything is back: the harpoon home, no charge
  // in the water, the last money message over and nothing on the hook.
  if (s.harpoonState == HarpoonState::Idle && s.tripClock == 0 && s.chargeFuse == 0 && s.cashMessageTime <= 1) {
    int onHook = 0;
    for (const Fish& f : s.fishPool)
      if (!f.name.empty() && f.hooked) ++onHook;
    if (onHook == 0) {
      EndTrip();
      return;
    }
  }
  if (s.tripClock > 0) s.tripClock = static_cast<int16_t>(s.tripClock - 1);
  ui[WindowId::Form1]["Label7"].caption = std::to_string(s.tripClock);
}

void Game::PayLandedCatches() {
  s.landedCount = 0;
  s.landedCash = 0;
  auto startMessage = [this](const std::string& name) {
    s.cashMessageTime = 80;
    s.cashBubbleCol = -1;
    s.cashBubbleRow = 0;
    s.cashMessageAlpha = 0;
    s.cashMessageText = name;
    s.landedCount = static_cast<int16_t>(s.landedCount + 1);
  };
  for (Fish& f : s.fishPool) {
    if (f.name.empty() || !f.landed) continue;
    f.landTick = static_cast<int16_t>(f.landTick + 1);
    const std::string name = f.name;
    if (f.landTick == 20) f.name.clear();
    if (f.value != 0) {
      // The Fridge adds a fifth, rounded down (the dolphin's penalty grows too).
      if (s.Count(kFridge) == 1) f.value = ToInteger(Floor(f.value * 20 / 100.0) + f.value);
      s.landedCash = static_cast<int16_t>(s.landedCash + f.value);
      startMessage(name);
      s.totalFish = static_cast<int16_t>(s.totalFish + 1);
      f.value = 0;
    }
  }
  for (SeabedItem& item : s.seabedItems) {
    if (item.name.empty() || !item.landed) continue;
    item.landTick = static_cast<int16_t>(item.landTick + 1);
    const std::string name = item.name;
    if (item.landTick == 20) item.name.clear();
    const double value = std::strtod(item.value.c_str(), nullptr);
    if (value != 0) {
      s.landedCash = ToInteger(value + s.landedCash);
      startMessage(name);
      s.totalStuff = static_cast<int16_t>(s.totalStuff + 1);
      item.value = "0";
    }
  }
  if (s.landedCount > 1) s.cashMessageText = "MANY!";
  s.tripEarnings += s.landedCash;
  ui[WindowId::Form1]["Label5"].caption =
      "Target : " + std::to_string(s.tripEarnings) + " / " + std::to_string(s.tripTarget);
}

}  // namespace tw
