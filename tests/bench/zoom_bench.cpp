// One frame of a trip when the play field is drawn at the screen's own
// pixels (zoomed windows, full screen, HiDPI): the game's frame (its calls
// leave the unseen back buffer alone) and the same calls on the large
// field, shown as the window shows it (its damage, then the field). 1x is
// the game as a player at 1x runs it (the calls are kept, nothing is drawn
// twice).
//
//   zoom_bench --benchmark_repetitions=200 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "render/hires_field.h"
#include "sim/harness.h"
#include "tests/bench/bench_pictures.h"

namespace {

// A game state and its clock.
struct Moment {
  tw::GameState s;
  uint32_t tick = 0;
};

// A trip past its opening banner with a full sea, an explosion, a catch
// message and the fog of the deep. Each timed frame follows an untimed one
// drawn from a saved moment, so it is drawn over the frame a step before it.
struct BusyTrip {
  tw::Surfaces surfaces = BenchPictures();
  std::unique_ptr<tw::Harness> harness;
  Moment start;    // the frame after it is in the middle of it all
  Moment writing;  // the frame after it writes the catch message

  BusyTrip() {
    tw::HarnessOptions options;
    options.seed = 11;
    options.startTick = 500000;
    harness = std::make_unique<tw::Harness>(options, surfaces);
    tw::Game& game = harness->game();
    game.Click("splash", "cmdnew");
    for (int i = 0; i < 58; ++i) harness->Advance(25, nullptr);
    tw::GameState& s = game.s;
    s.inventory[tw::kRadar].count = 0;
    const int16_t trip = s.tripNumber;
    s.tripNumber = 20;  // every species can appear
    s.fishPool.resize(22);
    for (int i = 0; i < 22; ++i) {
      game.SpawnFish(i, 1 + i % 19);
      tw::Fish& f = s.fishPool[static_cast<size_t>(i)];
      f.x = static_cast<int16_t>(20 + 26 * i);
      f.y = static_cast<int16_t>(160 + (i * 37) % 300);
    }
    s.tripNumber = trip;
    s.blastTime = 25;
    s.blastX = 240;
    s.blastY = 220;
    s.cashMessageTime = 81;
    s.cashMessageText = "MANY!";
    s.landedCash = 540;
    // The second frame from here writes the message into its bubbles (once
    // per catch).
    writing = {s, harness->tick().now};
    harness->Advance(25, nullptr);
    harness->Advance(25, nullptr);
    harness->sound().TakeLog();
    start = {s, harness->tick().now};
  }
};

BusyTrip& Trip() {
  static BusyTrip trip;
  return trip;
}

tw::HiResField& Large() {
  static tw::HiResField large(Trip().surfaces);
  return large;
}

// The argument is twice the zoom; 0 is 1x with nobody watching the calls
// (what keeping them costs at 1x is the difference to 1x).
void TimeFrames(benchmark::State& state, const Moment& from) {
  BusyTrip& trip = Trip();
  Large().SetScale(std::max<double>(1, static_cast<double>(state.range(0)) / 2));
  if (state.range(0) == 0) tw::SetDrawWatcher(nullptr);
  tw::Harness& harness = *trip.harness;
  // As the window shows a frame: what changed, then the field to copy from.
  auto show = [&state] {
    if (state.range(0) == 0) return;
    benchmark::DoNotOptimize(Large().Damage());
    benchmark::DoNotOptimize(Large().Field().constBits());
  };
  for (auto _ : state) {
    state.PauseTiming();
    harness.game().s = from.s;
    harness.tick().now = from.tick;
    const bool before = harness.Advance(25, nullptr);
    harness.sound().TakeLog();
    show();
    state.ResumeTiming();
    if (!harness.Advance(25, nullptr) || !before) state.SkipWithError("a frame did not run");
    show();
  }
  tw::SetDrawWatcher(&Large());
}

// A frame in the middle of it all.
void Frame(benchmark::State& state) { TimeFrames(state, Trip().start); }

// The first frame of a catch message, which writes the name and value into
// all 24 bubble frames: once per catch.
void MessageFrame(benchmark::State& state) { TimeFrames(state, Trip().writing); }

// Changing the zoom: every picture of the field drawn afresh at the new size
// and the frame on screen drawn again.
// The large field back at 1x with the busy trip's frame drawn on it.
tw::HiResField& AtOneWithABusyFrame() {
  BusyTrip& trip = Trip();
  tw::HiResField& large = Large();
  large.SetScale(1);
  trip.harness->game().s = trip.start.s;
  trip.harness->tick().now = trip.start.tick;
  trip.harness->Advance(25, nullptr);
  return large;
}

void NewScale(benchmark::State& state) {
  tw::HiResField& large = AtOneWithABusyFrame();
  const double scale = static_cast<double>(state.range(0)) / 2;
  for (auto _ : state) {
    large.SetScale(scale);
    state.PauseTiming();
    large.SetScale(1);
    state.ResumeTiming();
  }
}

// The part of a new scale the window waits for: its pictures drawn (on
// other threads, untimed), the field moves to them and draws the frame on
// screen afresh.
void TakeUpScale(benchmark::State& state) {
  tw::HiResField& large = AtOneWithABusyFrame();
  const double scale = static_cast<double>(state.range(0)) / 8;
  for (auto _ : state) {
    state.PauseTiming();
    large.SetScale(1);
    large.AskScale(scale);
    large.WaitForPictures();
    state.ResumeTiming();
    if (!large.Poll()) state.SkipWithError("the new scale was not taken up");
    benchmark::DoNotOptimize(large.Field().constBits());
  }
  large.SetScale(1);
}

// While a new scale's pictures are drawn the window shows the 1x frame
// stretched to its size: the whole of it, as after a resize, at 4K in full
// screen (3.875x) and at 1.5x.
void StretchedFrame(benchmark::State& state) {
  const QImage& frame = Trip().surfaces.bbuffer.img;
  const QImage opaque(frame.constBits(), frame.width(), frame.height(), frame.bytesPerLine(), QImage::Format_RGB32);
  const double scale = static_cast<double>(state.range(0)) / 8;
  QImage window(static_cast<int>(std::ceil(640 * scale)), static_cast<int>(std::ceil(512 * scale)),
                QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter p(&window);
    p.drawImage(QRectF(window.rect()), opaque);
    p.end();
    benchmark::DoNotOptimize(window.constBits());
  }
}

// A picture of the other windows drawn from its vectors at a new zoom, as
// the window drawing it waits for it: the largest ones at 4x.
void WindowPicture(benchmark::State& state, const std::string& name) {
  tw::PictureEntry entry;
  for (const tw::PictureEntry& e : tw::PictureList())
    if (e.name == name) entry = e;
  entry.width *= 4;
  entry.height *= 4;
  const tw::Surface none;
  for (auto _ : state) benchmark::DoNotOptimize(tw::RenderPicture(entry, ":/art", &none).img.constBits());
}

double P99(const std::vector<double>& v) {
  std::vector<double> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  const auto rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(sorted.size())));
  return sorted[std::max<size_t>(rank, 1) - 1];
}

// The argument is twice the zoom: 1x, 2x, 4x (0: 1x unwatched). CPU is the
// whole process's: the painter hands big copies to other threads.
BENCHMARK(Frame)
    ->Arg(0)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("p99", P99);
BENCHMARK(MessageFrame)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("p99", P99);
BENCHMARK(NewScale)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);
// The argument is eight times the scale: 1.5x, 2x, 3.875x (full screen on 4K).
BENCHMARK(TakeUpScale)->Arg(12)->Arg(16)->Arg(31)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(StretchedFrame)->Arg(12)->Arg(31)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WindowPicture, shop, std::string("shop"))->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WindowPicture, title, std::string("title"))->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WindowPicture, help, std::string("help"))->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
