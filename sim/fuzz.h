// The fuzz driver: plays the whole game headless with random keys, clicks on
// whatever control can be reached, answers, option changes and waits, seed
// after seed, and checks the game's invariants after every frame and every
// event. Each seed is then played again from its recorded actions and must
// give the same trace.
#pragma once

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>

#include "game/game.h"
#include "render/surfaces.h"
#include "sim/harness.h"

namespace tw {

// ----- the invariants -----

// What the checks compare across one step: the whole state before it, and
// the item the purchase dialog offered.
struct FuzzSnapshot {
  GameState state;
  std::string offerTag;
};
FuzzSnapshot TakeSnapshot(Game& g);

// A step: frames or a wait; an event (a click, key, answer or option); the
// purchase dialog's BUY; or one of the driver's shortcuts, which may set
// anything.
enum class FuzzStep { Pump, Event, Purchase, Shortcut };

// The state after a step against the snapshot before it: empty when every
// invariant holds, otherwise what broke.
std::string CheckStep(Game& g, const FuzzSnapshot& before, FuzzStep kind);

// Every number in a trace line is finite. The trace writes a float gone NaN
// or infinite as the string "NaN", "Infinity" or "-Infinity" where its number
// belongs (and a hand-made line may hold a bare nan or inf): either fails, and
// `where` names the field.
bool AllNumbersFinite(const std::string& line, std::string& where);

// ----- the driver -----

struct FuzzOptions {
  uint64_t firstSeed = 1;
  uint64_t seeds = 100;
  // Frame-long steps of the clock each seed plays at most (it ends earlier
  // when the game quits); waits come on top.
  uint64_t framesPerSeed = 3000;
  uint32_t frameMs = 25;
  // Play every n-th seed a second time from its recorded actions and compare
  // the traces (0: never).
  uint64_t replayEvery = 1;
  // One long game instead: every trip is won at its last second, so the game
  // runs through all 20 trips into the ending, and the memory in use is
  // reported after each trip.
  bool soak = false;
  std::string programFolder = ".";
  std::ostream* actions = nullptr;  // every action taken, when given
  // Set from outside (a signal) to end the run after the current step; the
  // seed then counts as played as far as it got, without its replay.
  const std::atomic<bool>* stop = nullptr;
};

struct FuzzTotals {
  uint64_t seeds = 0;
  uint64_t frames = 0;      // frame-long steps of the clock played
  uint64_t gameFrames = 0;  // frames the frame loop ran in them
  uint64_t events = 0;
  uint64_t replayedSeeds = 0;
  uint64_t tripsStarted = 0;
  uint64_t tripsWon = 0;
  uint64_t purchases = 0;
  uint64_t endings = 0;  // seeds that saw the ending through to PLAY AGAIN
  uint64_t quits = 0;
  uint64_t shortcuts = 0;
};

struct FuzzFailure {
  uint64_t seed = 0;
  uint64_t step = 0;
  std::string action;
  std::string what;
};

// A seed's clock, from the seed alone so that its replay meets the same: odd
// seeds start within kWrapWithinMs of the 32-bit millisecond tick's wrap (a
// player meets it after 49.7 days of uptime), so that even a short run
// crosses it; seeds 2 and 3 of every 4 have frames of uneven length, mostly
// up to twice the usual and now and then a hitch of a few hundred ms. The
// rest run as before: from tick 0, every frame the same.
inline constexpr uint32_t kWrapWithinMs = 5000;
HarnessOptions FuzzHarnessOptions(uint64_t seed, const FuzzOptions& options);

class FrameClock {
 public:
  FrameClock(uint64_t seed, const FuzzOptions& options);
  uint32_t Next();  // the next frame's length in ms

 private:
  uint64_t state_;
  bool uneven_;
  uint32_t frameMs_;
};

// Memory use of this process in KiB: the peak so far and the current size.
struct MemoryUse {
  long peakKb = 0;
  long currentKb = 0;
};
MemoryUse ReadMemoryUse();

// Plays one seed. False, with the failure filled in, when an invariant broke
// or the replay differed. `report` receives the soak's per-trip lines.
bool FuzzSeed(uint64_t seed, const FuzzOptions& options, Surfaces& surfaces, FuzzTotals& totals, FuzzFailure& failure,
              std::ostream& report);

}  // namespace tw
