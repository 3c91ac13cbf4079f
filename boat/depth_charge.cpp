// Depth charges and bubbles.
#include "game/game.h"

namespace tw {

namespace {

// The fuse burns from 110; the beep starts at 100 and the charge blows at 1.
constexpr int16_t kBeepFuse = 100;
constexpr int16_t kBlastFrames = 25;
// The blast reaches this far beyond the explosion picture's half width.
constexpr int kBlastReachBeyondPicture = 48;

}  // namespace

void Game::EmptyBubbles() { s.bubbles.assign(1, Bubble{}); }

void Game::UpdateDepthCharge() {
  if (s.chargeFuse == kBeepFuse && SfxOn()) PlaySound(s.sounds.sndBombBeep);

  if (s.chargeFuse == 0) {
    // No charge: keep a fresh start angle ready for the next drop.
    s.chargeDrop = 0;
    s.chargeAngle = static_cast<float>(Floor(Rnd() * 180));
    s.chargeFrame = 0;
  }

  if (s.chargeFuse > 0) {
    // Sinking, turning and blinking.
    s.chargeAngle += 1;
    s.chargeDrop = static_cast<int16_t>(s.chargeDrop + 2);
    s.chargeFuse = static_cast<int16_t>(s.chargeFuse - 1);
    s.chargeFrame = static_cast<uint8_t>(s.chargeFrame + 1);
    if (s.chargeFrame == 2) s.chargeFrame = 0;
  }

  if (s.chargeFuse == 1 && SfxOn()) {
    StopSound(s.sounds.sndBombBeep);
    PlaySound(s.sounds.sndBoom);
  }

  const Surface& bomb = surfaces().bomb[0];
  const Surface& ex = surfaces().ex;
  if (s.chargeFuse == 1) {
    s.blastTime = kBlastFrames;
    s.blastX = ToInteger((s.chargeX - 60) - bomb.Width() / 2.0);
    s.blastY = ToInteger((s.chargeDrop + 60) - bomb.Height() / 2.0);
  }

  // The blast catches creatures one frame after the explosion shows. Every
  // slot is tested, free or hooked alike; a caught creature rises and is paid
  // like a landed catch.
  if (s.blastTime == kBlastFrames - 1) {
    const double centreX = s.blastX + ex.Width() / 2.0;
    const double centreY = s.blastY + ex.Height() / 2.0;
    const double radius = ex.Width() / 2.0 + kBlastReachBeyondPicture;
    for (Fish& f : s.fishPool) {
      const double fx = f.x + s.cellWidth[f.sheet] / 2.0;
      const double fy = f.y + s.cellHeight[f.sheet] / 2.0;
      const double dx = fx - centreX, dy = fy - centreY;
      if (dx * dx + dy * dy <= radius * radius) f.landed = true;
    }
  }

  if (s.blastTime > 0) s.blastTime = static_cast<int16_t>(s.blastTime - 1);
}

void Game::UpdateBubbles() {
  const uint32_t now = Now();
  const float a = s.harpoonAngle;
  const Surface& ex = surfaces().ex;

  // The trail: sparse and offset back toward the boat while reeling in,
  // dense at the shaft while flying.
  float dx = 0, dy = 0;
  uint32_t interval = 0;
  if (s.harpoonState == HarpoonState::Ascending) {
    dx = SinDeg(a) * 69;
    dy = CosDeg(a) * -69;
    interval = static_cast<uint32_t>(ToLong(Floor(Rnd() * 200) + 7800.0 / s.harpoonSpeed));
  } else {
    interval = static_cast<uint32_t>(ToLong(Floor(Rnd() * 200) + 1100.0 / s.harpoonSpeed));
  }

  // A slow harpoon, or one still near the surface, leaves no trail. The
  // placeholder was born at tick 0, so the first bubble after a reset may
  // come at once.
  const bool due = Elapsed(now, s.bubbles.back().born) >= interval;
  const bool fast = static_cast<float>(s.harpoonSpeed - s.harpoonDrag) >= 5;
  if (due && fast && s.tipY > s.boatY + 120) {
    Bubble b;
    b.born = now;
    b.x = static_cast<float>(Floor(Rnd() * 24)) + (s.harpoonX + dx) - 13;
    b.y = s.harpoonY + dy;
    b.maxSize = ToInteger(Floor(Rnd() * 18) / 3.0 + 6);
    s.bubbles.push_back(b);
  }

  // An explosion throws up one big bubble in each of its first four frames.
  if (s.blastTime > 20) {
    Bubble b;
    b.born = now;
    b.x = static_cast<float>(Floor(Rnd() * 40) + s.blastX - 20 + ex.Width() / 2.0);
    b.y = static_cast<float>(Floor(Rnd() * 40) + s.blastY - 30 + ex.Height() / 2.0);
    b.maxSize = ToInteger(Floor(Rnd() * 18) / 3.0 + 10);
    s.bubbles.push_back(b);
  }

  // Bubbles grow a pixel a frame to their size and rise slowly; the newest
  // one starts next frame.
  const size_t last = s.bubbles.size() - 1;
  for (size_t i = 0; i < last; ++i) {
    Bubble& b = s.bubbles[i];
    b.size = static_cast<int16_t>(b.size + 1);
    b.y -= 0.25f;
    if (b.size > b.maxSize) b.size = b.maxSize;
    b.age = static_cast<int16_t>(b.age + 1);
  }
}

}  // namespace tw
