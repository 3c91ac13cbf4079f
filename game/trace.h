// The game's trace, written from the records' field lists (game_state.h):
// one line of JSON with the whole game state, or, for a recorded replay,
// only what changed since the line before, one field a line.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/game_state.h"

namespace tw {

class Game;

// `notes` (events the harness refused since the last line) appear only when
// there are any.
std::string TraceLine(Game& game, std::optional<uint64_t> frame, uint32_t tick, const std::vector<std::string>& sounds,
                      const std::vector<std::string>& notes = {});

// One field by its path ("fishPool[3].x", "Form1.Label7.caption") and its
// value as JSON text. Floats are written exactly: the shortest text that
// reads back as the same number.
struct TraceField {
  std::string key;
  std::string value;
};
using TraceFields = std::vector<TraceField>;

// Every field of the state, in the field lists' order. A list also gives
// its length ("fishPool.size").
void FlattenState(const GameState& state, TraceFields& out);
// The state, then the windows: which are shown, front first ("windows"),
// and each window's and control's captions, Tag and settings.
void FlattenGame(const Game& game, TraceFields& out);

// The paths of the fields in which two states differ.
std::vector<std::string> DifferingFields(const GameState& a, const GameState& b);

// Writes, for each trace point, the fields that changed since the one
// before (all of them the first time): "LABEL PATH VALUE", or for the
// fields of one record that changed together "LABEL RECORD NAME=VALUE ...".
// The label is the frame number, or "L<n>" after the script's line n when
// no frame ran; every point writes its tick, its sound calls when there
// were any, and the harness's refusals. Unless `always`, a point where
// nothing changed and nothing sounded is left out.
class ChangeTrace {
 public:
  void Write(std::ostream& out, const Game& game, const std::string& label, uint32_t tick,
             const std::vector<std::string>& sounds, const std::vector<std::string>& notes, bool always = true);

 private:
  std::unordered_map<std::string, std::string> last_;
  TraceFields now_;
};

}  // namespace tw
