// tidewake-sim: the whole game, headless, driven by a script.
//
//   tidewake-sim [--seed N] [--start-tick MS] [--frame-ms MS] [--script FILE] [--trace FILE]
#include <QGuiApplication>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "sim/harness.h"

namespace {

int Usage(const std::string& why) {
  std::cerr << "tidewake-sim: " << why << "\n"
            << "usage: tidewake-sim [--seed N] [--start-tick MS] [--frame-ms MS] [--script FILE] [--trace FILE]\n";
  return 2;
}

bool Number(const char* text, uint64_t max, uint64_t& out) {
  const char* end = text + std::char_traits<char>::length(text);
  const auto r = std::from_chars(text, end, out);
  return r.ec == std::errc() && r.ptr == end && out <= max;
}

}  // namespace

int main(int argc, char** argv) {
  tw::HarnessOptions options;
  std::string scriptPath, tracePath;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return Usage("missing value after " + a);
    uint64_t v = 0;
    if (a == "--seed") {
      if (!Number(argv[++i], UINT64_MAX, v)) return Usage("bad --seed");
      options.seed = v;
    } else if (a == "--start-tick") {
      if (!Number(argv[++i], UINT32_MAX, v)) return Usage("bad --start-tick");
      options.startTick = static_cast<uint32_t>(v);
    } else if (a == "--frame-ms") {
      if (!Number(argv[++i], 100000, v) || v == 0) return Usage("bad --frame-ms");
      options.frameMs = static_cast<uint32_t>(v);
    } else if (a == "--script") {
      scriptPath = argv[++i];
    } else if (a == "--trace") {
      tracePath = argv[++i];
    } else {
      return Usage("unknown option " + a);
    }
  }

  std::vector<tw::Command> script;
  if (!scriptPath.empty()) {
    std::ifstream in(scriptPath);
    if (!in) return Usage("cannot read script " + scriptPath);
    tw::ScriptError error;
    if (!tw::ParseScript(in, script, error)) {
      std::cerr << scriptPath << ":" << error.line << ": " << error.reason << "\n";
      return 2;
    }
  }

  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  tw::RegisterGameFonts();
  tw::Surfaces surfaces;
  tw::LoadSurfaces(surfaces);
  // The program folder: where the music folder would be, beside the harness.
  options.programFolder = QCoreApplication::applicationDirPath().toStdString();

  std::ofstream traceFile;
  std::ostream* trace = nullptr;
  if (!tracePath.empty()) {
    traceFile.open(tracePath);
    if (!traceFile) return Usage("cannot write trace " + tracePath);
    trace = &traceFile;
  }
  tw::Harness harness(options, surfaces);
  try {
    harness.Run(script, trace, std::cerr);
  } catch (const tw::ScriptError& e) {
    std::cerr << scriptPath << ":" << e.line << ": " << e.reason << "\n";
    return 2;
  }
  return 0;
}
