// Depth charges and bubbles.
#include "game/game.h"

namespace tw {

void Game::EmptyBubbles() { s.bubbles.assign(1, Bubble{}); }

void Game::UpdateDepthCharge() {}

void Game::UpdateBubbles() {}

}  // namespace tw
