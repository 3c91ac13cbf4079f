// Drawing one frame of a trip into the play field.
#include "game/game.h"

namespace tw {

void Game::LoadForm1() {
  s.cellWidth = {64, 160};
  s.cellHeight = {64, 64};
}

void Game::RenderFrame() {
  Surfaces& g = surfaces();
  Clear(g.bbuffer);
  DrawCatchMessage();
  DrawFishTalk();
  if (!s.clockRunning) DrawTripBanner();
}

}  // namespace tw
