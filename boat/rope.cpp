// The rope from the handle to the harpoon.
#include <cmath>

#include "game/game.h"

namespace tw {

namespace {

// How far the middle of the rope hangs below the straight line while idle.
constexpr float kIdleSag = 24;

// Moves one coordinate at most `step` toward its target, then snaps onto it
// once within a step.
void Approach(float& value, float target, float step) {
  value -= Sgn(value - target) * step;
  if (std::abs(value - target) <= step) value = target;
}

}  // namespace

void Game::UpdateRope() {
  const float a = s.harpoonAngle;
  RopePoint& handle = s.rope[0];
  RopePoint& end = s.rope[7];

  // Point 0 is the back end of the handle, 30 pixels behind the pivot.
  handle.x = kBoatW / 2.0f + s.boatX - CosDeg(a + 90) * 30;
  handle.y = s.boatY - 10 + kBoatH / 2.0f - SinDeg(a + 90) * 30;
  // The rope is tied to the shaft 10 pixels from the harpoon's centre.
  end.targetX = s.harpoonX - SinDeg(a) * 10;
  end.targetY = s.harpoonY + CosDeg(a) * 10;

  // The end is always below the handle, so the line's y difference is never 0.
  const float dx = handle.x - end.targetX;
  const float dy = handle.y - end.targetY;
  s.ropeAngle = static_cast<float>(std::atan(static_cast<double>(dx / dy)));
  const double ly = end.targetY - handle.y;
  const double lx = end.targetX - handle.x;
  s.ropeLength = static_cast<float>(std::sqrt(ly * ly + lx * lx));

  // Slack while hanging, tighter in flight, pulled straight while reeling in.
  switch (s.harpoonState) {
    case HarpoonState::Idle: s.ropeSag = kIdleSag; break;
    case HarpoonState::Descending: s.ropeSag = s.harpoonSpeed * 0.8f; break;
    case HarpoonState::Ascending: s.ropeSag -= 0.2f; break;
  }
  if (s.ropeSag < 0) s.ropeSag = 0;

  const double sinLine = std::sin(static_cast<double>(s.ropeAngle));
  const double cosLine = std::cos(static_cast<double>(s.ropeAngle));
  for (int i = 0; i < 8; ++i) {
    RopePoint& p = s.rope[static_cast<size_t>(i)];
    // Points 0..6 sit at i/8 of the line and sag straight down, deepest at
    // point 4; point 7 aims at the end itself, so the last gap is double.
    if (i <= 6) {
      const float along = s.ropeLength * static_cast<float>(i) / 8.0f;
      p.targetX = static_cast<float>(along * sinLine + handle.x);
      p.targetY = static_cast<float>(along * cosLine + handle.y + s.ropeSag * SinDeg(i * 22.5f));
    }
    Approach(p.x, p.targetX, p.step);
    Approach(p.y, p.targetY, p.step);
  }
}

}  // namespace tw
