// The harpoon's aim, flight and return.
#include "game/game.h"

namespace tw {

void Game::TurnHarpoon(int direction) { s.harpoonAngle += static_cast<float>(direction) * s.aimStep; }

void Game::MoveHarpoon() {}

}  // namespace tw
