// One line of JSON with the whole game state, for the harness's trace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tw {

class Game;

// `notes` (events the harness refused since the last line) appear only when
// there are any.
std::string TraceLine(Game& game, std::optional<uint64_t> frame, uint32_t tick, const std::vector<std::string>& sounds,
                      const std::vector<std::string>& notes = {});

}  // namespace tw
