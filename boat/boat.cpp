// Keys, the boat's motion and its bobbing.
#include "game/game.h"

namespace tw {

void Game::HandleInput() {}

void Game::BobBoat() {}

}  // namespace tw
