// tidewake-fuzz: random play over many seeds with the game's invariants
// checked after every frame and event, and every seed replayed from its
// recorded actions to the same trace.
//
//   tidewake-fuzz [--seed FIRST] [--seeds N] [--frames PER_SEED] [--replay-every N] [--actions FILE]
//   tidewake-fuzz --soak [--seed N]
#include <QGuiApplication>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "render/prepared_pictures.h"
#include "sim/fuzz.h"

namespace {

// Set only by OnStop from a signal handler; the seed loop below and each FuzzSeed (through
// options.stop) poll it, so the run ends after the current step.
std::atomic<bool> g_stop{false};

// A signal handler may do little safely, so it only stores the atomic flag and leaves the summary
// and exit to main.
void OnStop(int) { g_stop = true; }

// Exit status 2 marks a bad command line, apart from 1 for failed seeds and 0 for a clean run.
int Usage(const std::string& why) {
  std::cerr << "tidewake-fuzz: " << why << "\n"
            << "usage: tidewake-fuzz [--seed FIRST] [--seeds N] [--frames PER_SEED] [--replay-every N] "
               "[--actions FILE]\n"
            << "       tidewake-fuzz --soak [--seed N] [--frames MAX]\n";
  return 2;
}

// Accepts only a whole decimal number: from_chars must consume every character, so "12x" and ""
// fail, and so does a value above 2^64-1, which sets an error code.
bool Number(const char* text, uint64_t& out) {
  const char* end = text + std::char_traits<char>::length(text);
  const auto r = std::from_chars(text, end, out);
  return r.ec == std::errc() && r.ptr == end;
}

}  // namespace

int main(int argc, char** argv) {
  tw::FuzzOptions options;
  bool framesGiven = false;
  std::string actionsPath;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--soak") {
      options.soak = true;
      continue;
    }
    // Every option but --soak takes a value, so a trailing option is reported as missing its value
    // before its name is checked.
    if (i + 1 >= argc) return Usage("missing value after " + a);
    uint64_t v = 0;
    const char* value = argv[++i];
    if (a == "--actions") {
      actionsPath = value;
      continue;
    }
    if (!Number(value, v)) return Usage("bad number for " + a + ": " + value);
    if (a == "--seed") {
      options.firstSeed = v;
    } else if (a == "--seeds") {
      // Zero seeds is refused, while --replay-every 0 is allowed and means no seed is replayed.
      if (v == 0) return Usage("--seeds must be at least 1");
      options.seeds = v;
    } else if (a == "--frames") {
      options.framesPerSeed = v;
      framesGiven = true;
    } else if (a == "--replay-every") {
      options.replayEvery = v;
    } else {
      return Usage("unknown option " + a);
    }
  }
  // A soak is always one seed; its frame cap rises to 200000 only when --frames was not given.
  if (options.soak) {
    options.seeds = 1;
    if (!framesGiven) options.framesPerSeed = 200000;  // 20 full trips and the ending need about 50000
  }

  std::ofstream actions;
  if (!actionsPath.empty()) {
    actions.open(actionsPath);
    if (!actions) return Usage("cannot write " + actionsPath);
    options.actions = &actions;
  }

  // Picks Qt's offscreen platform unless the caller chose one, so the run needs no display; it
  // must be set before QGuiApplication is built.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  tw::RegisterGameFonts();
  tw::Surfaces surfaces;
  tw::LoadInstalledSurfaces(surfaces, std::cerr);
  options.programFolder = QCoreApplication::applicationDirPath().toStdString();

  // Ctrl-C or kill ends the run early with its figures so far.
  options.stop = &g_stop;
  std::signal(SIGINT, OnStop);
  std::signal(SIGTERM, OnStop);

  const auto start = std::chrono::steady_clock::now();
  tw::FuzzTotals totals;
  int failures = 0;
  auto summary = [&](const char* what) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const tw::MemoryUse memory = tw::ReadMemoryUse();
    std::cout << what << "seeds " << totals.seeds << ", frames " << totals.frames << " (frame loop ran "
              << totals.gameFrames << "), events " << totals.events << ", replayed " << totals.replayedSeeds
              << ", trips started " << totals.tripsStarted << ", won " << totals.tripsWon << ", purchases "
              << totals.purchases << ", endings " << totals.endings << ", quits " << totals.quits << ", shortcuts "
              << totals.shortcuts << ", failures " << failures << ", " << seconds << " s, peak RSS " << memory.peakKb
              << " KiB" << std::endl;
  };
  // Plays firstSeed up to firstSeed+seeds-1, for example --seed 5 --seeds 3 plays 5, 6 and 7, and
  // stops sooner once the flag is set.
  for (uint64_t seed = options.firstSeed; seed < options.firstSeed + options.seeds && !g_stop; ++seed) {
    tw::FuzzFailure failure;
    if (!tw::FuzzSeed(seed, options, surfaces, totals, failure, std::cout)) {
      ++failures;
      // The line carries a command that plays just this seed again with the same frame cap and
      // writes its actions to actions.txt.
      std::cout << "FAIL seed " << failure.seed << " step " << failure.step << " after \"" << failure.action
                << "\": " << failure.what << "\n  again: tidewake-fuzz --seed " << failure.seed
                << " --seeds 1 --frames " << options.framesPerSeed << (options.soak ? " --soak" : "")
                << " --actions actions.txt" << std::endl;
    }
    // Progress lines appear only in runs of 100 or more seeds, after every tenth seed counted from
    // firstSeed.
    if (options.seeds >= 100 && (seed - options.firstSeed + 1) % 10 == 0) summary("so far: ");
  }
  // The final summary always prints, even after a stop, with a prefix saying the run ended early.
  summary(g_stop ? "stopped early: " : "");
  return failures == 0 ? 0 : 1;
}
