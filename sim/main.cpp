// tidewake-sim: the whole game, headless, driven by a script.
//
//   tidewake-sim [--seed N] [--start-tick MS] [--frame-ms MS] [--script FILE] [--trace FILE]
//
// Exit status: 0 when the whole script ran and the trace was written, 2 for
// a bad command line or script (nothing runs), 1 when the trace could not be
// written.
#include <QGuiApplication>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "platform/data_folder.h"
#include "render/prepared_pictures.h"
#include "sim/harness.h"

namespace {

// Text from the command line or a script, made safe for a terminal: bytes
// outside printable ASCII are shown as \xHH.
std::string Printable(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += ch;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

int Usage(const std::string& why) {
  std::cerr << "tidewake-sim: " << Printable(why) << "\n"
            << "usage: tidewake-sim [--seed N] [--start-tick MS] [--frame-ms MS] [--script FILE] [--trace FILE]\n";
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
  if (!scriptPath.empty() && !tracePath.empty() && SameFile(scriptPath, tracePath))
    return Usage("the trace " + tracePath + " would overwrite the script");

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
  tw::LoadPreparedSurfaces(surfaces, tw::FindPreparedPictures(tw::InstalledDataFolderCandidates(
      QCoreApplication::applicationDirPath().toStdString())), std::cerr);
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
    std::cerr << Printable(scriptPath) << ":" << e.line << ": " << Printable(e.reason) << "\n";
    return 2;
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
