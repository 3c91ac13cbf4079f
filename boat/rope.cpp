// The rope from the handle to the harpoon.
#include "game/game.h"

namespace tw {

void Game::UpdateRope() {}

}  // namespace tw
