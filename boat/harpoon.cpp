// The harpoon's aim, flight and return.
#include <cmath>

#include "game/game.h"

namespace tw {

namespace {

// Half the harpoon picture's length: the tip's distance from its centre.
constexpr float kTipReach = 39;
// An idle harpoon whose newest bubble is older than this clears the trail.
constexpr uint32_t kBubbleClearMs = 1000;

}  // namespace

void Game::TurnHarpoon(int direction) { s.harpoonAngle += static_cast<float>(direction) * s.aimStep; }

void Game::MoveHarpoon() {
  // An electrified harpoon hangs where it was hit until the shock is over.
  if (s.shockTime > 0) return;

  const float halfW = kBoatW / 2.0f;
  const float halfH = kBoatH / 2.0f;
  const float a = s.harpoonAngle;

  if (s.harpoonState == HarpoonState::Idle) {
    s.reelLag = static_cast<float>(s.harpoonSpeed) / s.reelDivisor;
    s.harpoonX = halfW + s.boatX;
    s.harpoonY = s.boatY - 10 + halfH;
    s.harpoonDrag = 0;
    if (Elapsed(Now(), s.bubbles.back().born) > kBubbleClearMs && s.blastTime == 0) EmptyBubbles();
  }

  if (s.harpoonState == HarpoonState::Descending) {
    if (static_cast<float>(s.harpoonSpeed - s.harpoonDrag) <= 0) {
      // Speed used up: the return starts next frame, the tip stays where it was.
      s.harpoonState = HarpoonState::Ascending;
      return;
    }
    // Water drag grows every frame, and each catch on the shaft brakes it more.
    s.harpoonDrag += 0.25f;
    for (const Fish& f : s.fishPool)
      if (!f.name.empty() && f.hooked) s.harpoonDrag += f.weight;
    const float v = s.harpoonSpeed - s.harpoonDrag;
    // The harpoon drifts sideways with a coasting boat.
    s.harpoonX = v * CosDeg(a + 90) + s.harpoonX + s.boatSpeed;
    s.harpoonY = v * SinDeg(a + 90) + s.harpoonY;
  }

  if (s.harpoonState == HarpoonState::Ascending) {
    s.harpoonDrag = 0.25f;
    for (const Fish& f : s.fishPool)
      if (!f.name.empty() && f.hooked) s.harpoonDrag += f.weight;
    for (const SeabedItem& item : s.seabedItems)
      if (!item.name.empty() && item.hooked) s.harpoonDrag += item.weight;
    const float reel = static_cast<float>(s.harpoonSpeed) / s.reelDivisor;
    // A load heavier than the reel is treated as one pixel per frame short of
    // it, so even the heaviest catch comes up.
    if (static_cast<float>(reel - s.harpoonDrag) < 0) s.harpoonDrag = reel - 1;
    // The reel starts from a standstill and gets up to speed faster under load.
    s.reelLag = static_cast<float>(s.reelLag - std::sqrt(static_cast<double>(s.harpoonDrag)) / 3.0);
    if (s.reelLag < 0) s.reelLag = 0;
    const float speed = reel - s.harpoonDrag - s.reelLag;
    s.harpoonX = s.harpoonX - speed * CosDeg(a + 90);
    s.harpoonY = s.harpoonY - speed * SinDeg(a + 90);

    // Home: within one launch step of the boat's centre (signed, so a harpoon
    // out to the left passes on x alone), or risen to the boat's centre line.
    const float offX = s.harpoonX - s.boatX - halfW;
    const float offY = s.harpoonY - s.boatY - halfH;
    const float centreLine = s.boatY + halfH;
    if ((offX < s.harpoonSpeed && offY < s.harpoonSpeed) || centreLine >= s.harpoonY) {
      s.harpoonState = HarpoonState::Idle;
      s.harpoonX = halfW + s.boatX;
      s.harpoonY = halfH + s.boatY;
    }
  }

  s.tipX = s.harpoonX - SinDeg(a) * kTipReach;
  s.tipY = s.harpoonY + CosDeg(a) * kTipReach;
}

}  // namespace tw
