// The words on the play field: the catch message, the fish talk and the
// banner that opens every trip.
#include "game/game.h"

namespace tw {

namespace {

constexpr int kCentreX = 328;  // the play field's centre plus its place in the window
constexpr int kCentreY = 264;

void DrawBanner(Surfaces& g, int halfWidth) {
  if (halfWidth <= 0) return;
  BitBlt(g.bbuffer, kCentreX - halfWidth, kCentreY - 86, halfWidth, 172, g.bar, 0, 0);
  BitBlt(g.bbuffer, kCentreX, kCentreY - 86, halfWidth, 172, g.bar, 320 - halfWidth, 0);
}

}  // namespace

void Game::DrawCatchMessage() {}

void Game::DrawFishTalk() {}

void Game::DrawTripBanner() {
  Surfaces& g = surfaces();
  g.bbuffer.foreColour = kBlack;
  if (s.bannerHold >= 1) {
    if (s.bannerWidth < 160) s.bannerWidth = static_cast<int16_t>(s.bannerWidth + 16);
    DrawBanner(g, s.bannerWidth);
    if (s.bannerWidth == 160) {
      s.bannerHold = static_cast<int16_t>(s.bannerHold - 1);
      if (s.bannerHold == 39) {
        s.textRect = {kCentreX - 150, 220, kCentreX + 150, 240};
        s.targetRect = {kCentreX - 150, 270, kCentreX + 150, 290};
      }
      const auto& t = s.textRect;
      const auto& m = s.targetRect;
      DrawTextCentred(g.bbuffer, "TRIP " + std::to_string(s.tripNumber), t[0], t[1], t[2], t[3]);
      DrawTextCentred(g.bbuffer, "TARGET MONEY : $" + std::to_string(s.tripTarget), m[0], m[1], m[2], m[3]);
    }
  }
  if (s.bannerHold == 0) s.bannerClosing = -1;
  if (s.bannerClosing != -1) return;
  if (s.bannerWidth > 0) s.bannerWidth = static_cast<int16_t>(s.bannerWidth - 16);
  DrawBanner(g, s.bannerWidth);
  if (s.bannerWidth == 0) {
    s.clockRunning = true;
    g.bbuffer.foreColour = kWhite;
    s.inputEnabled = true;
  }
}

}  // namespace tw
