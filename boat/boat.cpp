// Keys, the boat's motion and its bobbing.
#include <algorithm>
#include <cmath>

#include "game/game.h"
#include "shop/items.h"

namespace tw {

namespace {

constexpr int16_t kShockFrames = 75;
constexpr float kSlowSpeed = 0.9f;
// The boat's resting top edge; bobbing swings it 2 pixels either way.
constexpr int kBoatRestY = 83;

bool Held(int32_t key) { return key < 0; }

}  // namespace

void Game::HandleInput() {
  // An electrified handle takes the controls away: the shock only counts down.
  if (s.shockTime >= 1) {
    if (s.shockTime == kShockFrames && SfxOn()) PlaySound(s.sounds.sndVolt);
    s.shockTime = static_cast<int16_t>(s.shockTime - 1);
    s.shockFrame = static_cast<int16_t>(s.shockFrame + 1);
    if (s.shockFrame == 7) s.shockFrame = 0;
    return;
  }

  KeyState& keys = services_.keys;
  s.keyLeft = KeyStateValue(keys.IsHeld(Key::Left));
  s.keyRight = KeyStateValue(keys.IsHeld(Key::Right));
  s.keySpace = KeyStateValue(keys.IsHeld(Key::Space));
  s.keyZ = KeyStateValue(keys.IsHeld(Key::Z));
  s.keyX = KeyStateValue(keys.IsHeld(Key::X));
  s.keyEnter = KeyStateValue(keys.IsHeld(Key::Enter));
  s.keyUp = KeyStateValue(keys.IsHeld(Key::Up));
  s.keyA = KeyStateValue(keys.IsHeld(Key::A));
  s.keyS = KeyStateValue(keys.IsHeld(Key::S));

  const bool timeLeft = s.tripClock > 0;
  auto idle = [this] { return s.harpoonState == HarpoonState::Idle; };

  // The bounds are tested before the turn, so the aim may overshoot 60 by
  // less than one step.
  if (idle() && Held(s.keyLeft) && timeLeft && s.harpoonAngle < 60) TurnHarpoon(+1);
  if (idle() && Held(s.keyRight) && timeLeft && s.harpoonAngle > -60) TurnHarpoon(-1);

  if (idle() && Held(s.keySpace) && timeLeft) {
    // One firing sound per harpoon grade; the shop never sells more than one of each.
    const int grade = std::min(s.Count(kSteelHarpoon) + s.Count(kMeteorHarpoon), 2);
    if (SfxOn()) PlaySound(s.sounds.sndHarpFire[static_cast<size_t>(grade)]);
    // An explosion's bubbles stay on screen until it has faded.
    if (s.blastTime == 0) EmptyBubbles();
    s.boatLift = 6;
    s.harpoonState = HarpoonState::Descending;
  }

  // Each move key sets the speed anew; with several held, the last one tested wins.
  const float fast = static_cast<float>(0.9 + 2.0 * s.Count(kOutboardEngine) + 2.0 * s.Count(kOutboardEngine2));
  const bool canGoLeft = s.boatX > 0;
  const bool canGoRight = s.boatX < static_cast<float>(kFieldW - kBoatW);
  if (idle() && Held(s.keyZ) && timeLeft && canGoLeft) s.boatSpeed = -fast;
  if (idle() && Held(s.keyX) && timeLeft && canGoRight) s.boatSpeed = fast;
  if (idle() && Held(s.keyA) && timeLeft && canGoLeft) s.boatSpeed = -kSlowSpeed;
  if (idle() && Held(s.keyS) && timeLeft && canGoRight) s.boatSpeed = kSlowSpeed;

  if (idle() && Held(s.keyEnter) && timeLeft && s.chargeFuse == 0 && s.Count(kDepthCharge) > 0) {
    if (SfxOn()) PlaySound(s.sounds.sndSplash);
    s.inventory[kDepthCharge].count = static_cast<uint8_t>(s.inventory[kDepthCharge].count - 1);
    s.chargeFuse = 110;
    s.chargeX = ToInteger(kBoatW / 2.0 + s.boatX);
    s.chargeDrop = ToInteger(kBoatH - 20);
    s.chargeAngle = static_cast<float>(Floor(Rnd() * 180));
    RefreshItemList();
  }

  // The Returner calls the harpoon back even after the clock has run out.
  if (s.Count(kReturner) == 1 && Held(s.keyUp) && s.harpoonState == HarpoonState::Descending)
    s.harpoonState = HarpoonState::Ascending;

  // Move, then slow down by half a pixel per frame; the boat coasts to a stop.
  s.boatX += s.boatSpeed;
  s.boatSpeed -= Sgn(s.boatSpeed) * 0.5f;
  if (std::abs(s.boatSpeed) < 0.2f) s.boatSpeed = 0;

  if (SfxOn() && OwnsEngine(s)) {
    if (s.boatSpeed != 0 && s.engineMoving == 0) {
      s.engineMoving = 1;
      StopSound(s.sounds.sndEngine);
      PlaySound(s.sounds.sndEngineMoving);
    } else if (s.boatSpeed == 0 && s.engineMoving == 1) {
      s.engineMoving = 0;
      StopSound(s.sounds.sndEngineMoving);
      PlaySound(s.sounds.sndEngine);
    }
  }
}

void Game::BobBoat() {
  // One bobbing period is 91 frames: the phase runs 0, 4, ..., 360, then 0.
  s.bobAngle += 4;
  if (s.bobAngle > 360) s.bobAngle = 0;
  // The recoil of a shot is used up one pixel per frame, starting in the shot's frame.
  if (s.boatLift > 0) s.boatLift = static_cast<int16_t>(s.boatLift - 1);
  const float rest = static_cast<float>(kBoatRestY - s.boatLift);
  if (s.Count(kStabilizer) == 0) {
    s.boatY = 2.0f * CosDeg(s.bobAngle) + rest;
  } else {
    s.boatY = rest;
  }
}

}  // namespace tw
