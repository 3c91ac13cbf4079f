// How long one frame of a trip takes, logic and drawing together: an
// ordinary frame, and a busy one with a full sea, an explosion, a trail of
// bubbles, a catch message and the fog.
//
// Each repetition times a single frame from the same starting state, so the
// aggregates are those of single frames:
//   render_bench --benchmark_repetitions=1000 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <memory>

#include "sim/harness.h"
#include "tests/bench/bench_pictures.h"

namespace {

using tw::GameState;

void MakeBusy(tw::Game& game);

// A game past the opening banner of trip 1 (made busy if asked), and the
// state every timed frame starts from.
struct Trip {
  tw::Surfaces surfaces = BenchPictures();
  std::unique_ptr<tw::Harness> harness;
  GameState start;
  uint32_t startTick = 0;

  explicit Trip(bool busy) {
    tw::HarnessOptions options;
    options.seed = 11;
    options.startTick = 500000;
    harness = std::make_unique<tw::Harness>(options, surfaces);
    harness->game().Click("splash", "cmdnew");
    for (int i = 0; i < 58; ++i) harness->Advance(25, nullptr);
    if (busy) MakeBusy(harness->game());
    // Sounds are written down by the harness; keep that log from growing.
    harness->sound().TakeLog();
    // The clock belongs to the starting state: bubbles, words and messages
    // age with it.
    start = harness->game().s;
    startTick = harness->tick().now;
  }

  // Every repetition times the frame that follows the saved state. (At 1x
  // what the last frame drew costs nothing more: Clear puts back exactly what
  // was drawn over, whatever it was.)
  void Frame(benchmark::State& state) {
    tw::Game& game = harness->game();
    for (auto _ : state) {
      state.PauseTiming();
      game.s = start;
      harness->tick().now = startTick;
      harness->sound().TakeLog();
      state.ResumeTiming();
      if (!harness->Advance(25, nullptr)) state.SkipWithError("no frame ran");
    }
  }
};

// 22 creatures, 50 seabed items, an explosion with its flare, 40 bubbles,
// a catch message in full view, no Radar.
void MakeBusy(tw::Game& game) {
  GameState& s = game.s;
  s.inventory[tw::kFishFood].count = 1;
  s.inventory[tw::kPirateMap].count = 1;
  s.inventory[tw::kRadar].count = 0;
  game.DeriveItemValues();
  // The pearl in the clam and 49 more treasures and junk, every one there.
  s.seabedItems.resize(50);
  game.PlaceSeabedItems();
  for (size_t j = 1; j < s.seabedItems.size(); ++j) {
    tw::SeabedItem& item = s.seabedItems[j];
    item = s.seabedKinds[1 + j % 9];
    item.x = static_cast<int16_t>(-20 + 13 * static_cast<int>(j));
    item.y = 448;
    if (item.glints) game.SetGlintStart(item);
  }
  // Every species can appear: spawn as if on the last trip.
  const int16_t trip = s.tripNumber;
  s.tripNumber = 20;
  s.fishPool.resize(22);
  for (int i = 0; i < 22; ++i) {
    game.SpawnFish(i, 1 + i % 19);
    tw::Fish& f = s.fishPool[static_cast<size_t>(i)];
    f.x = static_cast<int16_t>(20 + 26 * i);
    f.y = static_cast<int16_t>(160 + (i * 37) % 300);
  }
  s.tripNumber = trip;
  s.bubbles.assign(41, tw::Bubble{});
  for (size_t i = 1; i < s.bubbles.size(); ++i) {
    tw::Bubble& b = s.bubbles[i];
    b.x = static_cast<float>(150 + 7 * i);
    b.y = static_cast<float>(200 + 5 * i);
    b.size = static_cast<int16_t>(4 + i % 12);
    b.maxSize = 20;
    b.born = game.Now();
  }
  s.blastTime = 25;
  s.blastX = 240;
  s.blastY = 220;
  // The message is written into its bubble frames once, then shown.
  s.cashMessageTime = 80;
  s.cashBubbleCol = -1;
  s.cashBubbleRow = 0;
  s.cashMessageAlpha = 0;
  s.cashMessageText = "MANY!";
  s.landedCash = 540;
  game.DrawCatchMessage();
  s.cashMessageTime = 40;
  s.cashMessageAlpha = 255;
  s.cashBubbleCol = 3;
  s.cashBubbleRow = 1;
}

// Google Benchmark calls these once per repetition; the trip is made on the
// first call only, so every repetition times the same frame.
void OrdinaryFrame(benchmark::State& state) {
  static Trip trip(false);
  trip.Frame(state);
}

void BusyFrame(benchmark::State& state) {
  static Trip trip(true);
  trip.Frame(state);
}

double P99(const std::vector<double>& v) {
  std::vector<double> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  const auto rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(sorted.size())));
  return sorted[std::max<size_t>(rank, 1) - 1];
}

BENCHMARK(OrdinaryFrame)->Iterations(1)->Unit(benchmark::kMicrosecond)->ComputeStatistics("p99", P99);
BENCHMARK(BusyFrame)->Iterations(1)->Unit(benchmark::kMicrosecond)->ComputeStatistics("p99", P99);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
