// Runs the game with no window and no audio device: time moves only when
// the script says, keys are held and released by the script, every sound
// call is written down.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "audio/sound_output.h"
#include "game/game.h"
#include "game/trace.h"
#include "platform/play_keys.h"
#include "sim/script.h"

namespace tw {

class FakeTick final : public TickSource {
 public:
  uint32_t now = 0;
  uint32_t Now() override { return now; }
};

// The script's hands on the keys. What the trip reads follows the rule of
// PlayKeys, which the harness keeps up with the game after every command
// and around every pass, as the real window keeps up with its focus.
class FakeKeys final : public KeyState {
 public:
  PlayKeys keys;
  bool IsHeld(Key key) override { return keys.Counts(key); }
};

struct HarnessOptions {
  uint64_t seed = 1;
  uint32_t startTick = 0;
  uint32_t frameMs = 25;
  std::string programFolder = ".";
};

class Harness {
 public:
  Harness(const HarnessOptions& options, Surfaces& surfaces);
  // The same with another random source (a test's scripted one); the seed
  // is then that source's business.
  Harness(const HarnessOptions& options, Surfaces& surfaces, Random& random);

  Game& game() { return *game_; }
  FakeTick& tick() { return tick_; }
  FakeKeys& keys() { return keys_; }
  RecordingSoundOutput& sound() { return sound_; }

  // A key goes down or up, as the player's hand moves.
  void SetKey(Key key, bool down);
  // Runs commands until the end or until the game quits. Trace lines go to
  // `trace` (when given), notes to `notes`.
  void Run(const std::vector<Command>& script, std::ostream* trace, std::ostream& notes);
  // One command.
  void Execute(const Command& c, std::ostream* trace, std::ostream& notes);
  // Advances the clock and lets the game run what is due; true if a frame ran.
  bool Advance(uint32_t ms, std::ostream* trace);
  // Lets ms pass, running everything that falls due on the way.
  void Wait(uint32_t ms, std::ostream* trace);
  void WriteTrace(std::ostream* trace, bool frameLine);
  // From now on the trace holds only what changed, one field a line (see
  // ChangeTrace), with a point after every frame and after every command
  // or due step that changed something.
  void UseChangeTrace() { changes_.emplace(); }

 private:
  HarnessOptions options_;
  FakeTick tick_;
  FakeKeys keys_;
  SeededRandom seeded_;
  Random& random_;
  RecordingSoundOutput sound_;
  std::unique_ptr<Game> game_;
  std::vector<std::string> refusals_;  // clicks refused since the last trace line
  std::optional<ChangeTrace> changes_;
  int line_ = 0;  // the script line now running
};

}  // namespace tw
