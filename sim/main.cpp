// tidewake-sim: the whole game, headless, driven by a script.
//
//   tidewake-sim [--seed N] [--start-tick MS] [--frame-ms MS] [--script FILE]
//                [--trace FILE | --changes FILE | --expect FILE]
//
// --trace writes a line of JSON with the whole state after every frame;
// --changes writes only what changed, one field a line (a golden replay's
// expected output); --expect plays the same way and compares with such a
// file, printing the first differences as -expected/+actual lines.
//
// Exit status: 0 when the whole script ran and the trace was written (or
// matched), 2 for a bad command line or script (nothing runs), 1 when the
// trace could not be written or differs from the expected one.
#include <QGuiApplication>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/printable.h"
#include "render/prepared_pictures.h"
#include "sim/harness.h"

namespace {

using tw::Printable;

int Usage(const std::string& why) {
  std::cerr << "tidewake-sim: " << Printable(why) << "\n"
            << "usage: tidewake-sim [--seed N] [--start-tick MS] [--frame-ms MS] [--script FILE]\n"
               "                    [--trace FILE | --changes FILE | --expect FILE]\n";
  return 2;
}

bool Number(const char* text, uint64_t max, uint64_t& out) {
  const char* end = text + std::char_traits<char>::length(text);
  const auto r = std::from_chars(text, end, out);
  return r.ec == std::errc() && r.ptr == end && out <= max;
}

// Whether writing the trace would overwrite the script.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (std::filesystem::equivalent(a, b, ec)) return true;
  const auto ca = std::filesystem::weakly_canonical(a, ec);
  const auto cb = std::filesystem::weakly_canonical(b, ec);
  return !ec && ca == cb;
}

std::vector<std::string> Lines(std::istream& in) {
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// An expected trace is read with the same care as a script: far more than any
// replay writes is refused, so that endless input cannot take all the memory.
constexpr size_t kMaxTraceLine = 1u << 20;
constexpr size_t kMaxTraceBytes = 256u << 20;

bool ReadTrace(std::istream& in, std::vector<std::string>& lines, std::string& why) {
  std::streambuf* buf = in.rdbuf();
  size_t bytes = 0;
  std::string line;
  for (int c = buf->sbumpc(); c != std::char_traits<char>::eof(); c = buf->sbumpc()) {
    if (++bytes > kMaxTraceBytes) {
      why = "is longer than " + std::to_string(kMaxTraceBytes) + " bytes";
      return false;
    }
    if (c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
    } else if (line.size() == kMaxTraceLine) {
      why = "has a line longer than " + std::to_string(kMaxTraceLine) + " characters (line " +
            std::to_string(lines.size() + 1) + ")";
      return false;
    } else {
      line += static_cast<char>(c);
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return true;
}

// The difference of two traces as -expected/+actual lines, like a unified
// diff: the longest common run of lines is kept, the rest shown, at most
// `most` lines of it. Each line starts with its frame number.
void PrintDifference(const std::vector<std::string>& want, const std::vector<std::string>& got, size_t most) {
  size_t head = 0;
  while (head < want.size() && head < got.size() && want[head] == got[head]) ++head;
  size_t tail = 0;
  while (tail + head < want.size() && tail + head < got.size() &&
         want[want.size() - 1 - tail] == got[got.size() - 1 - tail])
    ++tail;
  // Lines past these bounds are compared no further: the first differences
  // are what a reader needs.
  constexpr size_t kWindow = 3000;
  const size_t n = std::min(want.size() - head - tail, kWindow);
  const size_t m = std::min(got.size() - head - tail, kWindow);
  std::vector<uint16_t> common((n + 1) * (m + 1), 0);  // common lines of the suffixes
  auto at = [&](size_t i, size_t j) -> uint16_t& { return common[i * (m + 1) + j]; };
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;)
      at(i, j) = want[head + i] == got[head + j] ? static_cast<uint16_t>(at(i + 1, j + 1) + 1)
                                                 : std::max(at(i + 1, j), at(i, j + 1));
  std::cout << "--- expected\n+++ actual\n@@ line " << head + 1 << " of the expected trace @@\n";
  size_t shown = 0, i = 0, j = 0;
  auto show = [&](char sign, const std::string& line) {
    if (shown++ < most) std::cout << sign << line << '\n';
  };
  while (i < n || j < m) {
    if (i < n && j < m && want[head + i] == got[head + j]) {
      ++i, ++j;
    } else if (j < m && (i == n || at(i, j + 1) >= at(i + 1, j))) {
      show('+', got[head + j++]);
    } else {
      show('-', want[head + i++]);
    }
  }
  if (shown > most) std::cout << "... and " << shown - most << " more differing lines\n";
}

}  // namespace

int main(int argc, char** argv) {
  tw::HarnessOptions options;
  std::string scriptPath, tracePath, changesPath, expectPath;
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
    } else if (a == "--changes") {
      changesPath = argv[++i];
    } else if (a == "--expect") {
      expectPath = argv[++i];
    } else {
      return Usage("unknown option " + a);
    }
  }
  if (!tracePath.empty() + !changesPath.empty() + !expectPath.empty() > 1)
    return Usage("give one of --trace, --changes and --expect");
  if (!changesPath.empty()) tracePath = changesPath;
  if (!scriptPath.empty() && !tracePath.empty() && SameFile(scriptPath, tracePath))
    return Usage("the trace " + tracePath + " would overwrite the script");
  std::vector<std::string> expected;
  if (!expectPath.empty()) {
    std::ifstream in(expectPath, std::ios::binary);
    if (!in) return Usage("cannot read the expected trace " + expectPath);
    std::string why;
    try {
      if (!ReadTrace(in, expected, why)) return Usage("the expected trace " + expectPath + " " + why);
    } catch (const std::exception& e) {  // the file buffer reports a failed read this way
      return Usage("error reading the expected trace " + expectPath + ": " + e.what());
    }
  }

  std::vector<tw::Command> script;
  if (!scriptPath.empty()) {
    std::error_code ec;
    if (std::filesystem::is_directory(scriptPath, ec)) return Usage("script " + scriptPath + " is a folder");
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in) return Usage("cannot read script " + scriptPath);
    tw::ScriptError error;
    bool parsed = false;
    try {
      parsed = tw::ParseScript(in, script, error);
    } catch (const std::exception& e) {  // the file buffer reports a failed read this way
      return Usage("error reading script " + scriptPath + ": " + e.what());
    }
    if (in.bad()) return Usage("error reading script " + scriptPath);
    if (!parsed) {
      std::cerr << Printable(scriptPath) << ":" << error.line << ": " << Printable(error.reason) << "\n";
      return 2;
    }
  }

  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  tw::RegisterGameFonts();
  tw::Surfaces surfaces;
  tw::LoadInstalledSurfaces(surfaces, std::cerr);
  // The program folder: where the music folder would be, beside the harness.
  options.programFolder = QCoreApplication::applicationDirPath().toStdString();

  std::ofstream traceFile;
  std::stringstream actual;
  std::ostream* trace = nullptr;
  if (!tracePath.empty()) {
    traceFile.open(tracePath);
    if (!traceFile) return Usage("cannot write trace " + tracePath);
    trace = &traceFile;
  }
  if (!expectPath.empty()) trace = &actual;
  tw::Harness harness(options, surfaces);
  if (!changesPath.empty() || !expectPath.empty()) harness.UseChangeTrace();
  try {
    harness.Run(script, trace, std::cerr);
  } catch (const tw::ScriptError& e) {
    std::cerr << Printable(scriptPath) << ":" << e.line << ": " << Printable(e.reason) << "\n";
    return 2;
  }
  if (!expectPath.empty()) {
    const std::vector<std::string> got = Lines(actual);
    if (got == expected) return 0;
    std::cout << "tidewake-sim: the replay differs from " << Printable(expectPath) << "\n";
    PrintDifference(expected, got, 40);
    return 1;
  }
  if (trace) {
    traceFile.close();
    if (traceFile.fail()) {
      std::cerr << "tidewake-sim: could not write the trace to " << Printable(tracePath) << "\n";
      return 1;
    }
  }
  return 0;
}
