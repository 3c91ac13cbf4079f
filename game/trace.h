// One line of JSON with the whole game state, for the harness's trace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tw {

class Game;

std::string TraceLine(Game& game, std::optional<uint64_t> frame, uint32_t tick, const std::vector<std::string>& sounds);

}  // namespace tw
