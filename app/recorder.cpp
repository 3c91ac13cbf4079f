/*
 * Writes a test run's script and change trace from the window's events. FromEnvironment opens the
 * files named by two variables and returns a Recorder only if at least one of them opened. The
 * host then calls Started once, and for each event calls Event, followed by Handled or Pumped,
 * with Keys when the held keys change. Every point flushes both files and pulls the sound calls
 * that LoggedSoundOutput logged beside the real output. After the game asks to quit, nothing more
 * is written.
 */
#include "app/recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "game/game.h"
#include "platform/printable.h"

namespace tw {

namespace {

// A test switch's file, opened for writing only if it is a new or regular
// file: no link is followed, and a pipe or device is refused without waiting
// on it. Null (with the reason on stderr) otherwise.
FILE* OpenTestFile(const char* variable, const char* path) {
  // O_NONBLOCK keeps the open from waiting on a pipe with no reader; the fstat check then turns
  // away anything that is not a regular file.
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  struct stat st {};
  const bool regular = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  FILE* file = regular ? fdopen(fd, "w") : nullptr;
  if (!file) {
    // Closes the descriptor when it opened but was refused, since no FILE owns it.
    if (fd >= 0) close(fd);
    std::fprintf(stderr, "tidewake: %s: not writing %s: %s\n", variable, Printable(path).c_str(),
                 fd < 0 ? "it cannot be opened as a regular file" : "it is not a regular file");
  }
  return file;
}

bool SameFile(FILE* a, FILE* b) {
  struct stat sa {
  }, sb{};
  // The same device and inode means the same file, even when the two paths differ.
  return fstat(fileno(a), &sa) == 0 && fstat(fileno(b), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

bool LoggedSoundOutput::Init() {
  const bool ok = real_.Init();
  // The log is told the real result, so its record shows the same Init outcome the game sees.
  log_.initOk = ok;
  log_.Init();
  return ok;
}

void LoggedSoundOutput::Compare(const char* what, const std::string& path, uint32_t real, uint32_t logged) {
  // Only the first mismatch is reported, across every sample and stream.
  if (real == logged || told_) return;
  told_ = true;
  std::fprintf(stderr, "tidewake: test record: the %s %s has handle %u here and %u in a replay\n", what,
               Printable(BaseName(path)).c_str(), real, logged);
}

uint32_t LoggedSoundOutput::SampleLoad(const std::string& path, bool loop, double longestSeconds) {
  // The real output runs first and its handle is returned, so the game always uses real handles;
  // the logged one is only compared.
  const uint32_t real = real_.SampleLoad(path, loop, longestSeconds);
  Compare("sample", path, real, log_.SampleLoad(path, loop, longestSeconds));
  return real;
}

void LoggedSoundOutput::SamplePlay(uint32_t sample) {
  real_.SamplePlay(sample);
  log_.SamplePlay(sample);
}

void LoggedSoundOutput::SampleStop(uint32_t sample) {
  real_.SampleStop(sample);
  log_.SampleStop(sample);
}

uint32_t LoggedSoundOutput::StreamCreateFile(const std::string& path) {
  const uint32_t real = real_.StreamCreateFile(path);
  Compare("stream", path, real, log_.StreamCreateFile(path));
  return real;
}

void LoggedSoundOutput::StreamPlay(uint32_t stream, bool loop) {
  real_.StreamPlay(stream, loop);
  log_.StreamPlay(stream, loop);
}

void LoggedSoundOutput::ChannelStop(uint32_t stream) {
  real_.ChannelStop(stream);
  log_.ChannelStop(stream);
}

void LoggedSoundOutput::StreamFree(uint32_t stream) {
  real_.StreamFree(stream);
  log_.StreamFree(stream);
}

void LoggedSoundOutput::Stop() {
  real_.Stop();
  log_.Stop();
}

void LoggedSoundOutput::Free() {
  real_.Free();
  log_.Free();
}

std::unique_ptr<Recorder> Recorder::FromEnvironment(SoundOutput& real, uint64_t seed) {
  const char* scriptPath = std::getenv("TIDEWAKE_TEST_RECORD");
  const char* tracePath = std::getenv("TIDEWAKE_TEST_TRACE");
  FILE* script = scriptPath && *scriptPath ? OpenTestFile("TIDEWAKE_TEST_RECORD", scriptPath) : nullptr;
  FILE* trace = tracePath && *tracePath ? OpenTestFile("TIDEWAKE_TEST_TRACE", tracePath) : nullptr;
  // When both paths lead to one file, only the trace is dropped and the script is kept.
  if (script && trace && SameFile(script, trace)) {
    std::fprintf(stderr, "tidewake: TIDEWAKE_TEST_TRACE: not writing %s: it is the record's file\n",
                 Printable(tracePath).c_str());
    std::fclose(trace);
    trace = nullptr;
  }
  if (!script && !trace) return nullptr;
  std::unique_ptr<Recorder> recorder(new Recorder(script, trace, real));
  // The header line counts as a script line, so the first event's label starts from L1 or later.
  recorder->Line("# what the game window fed the game; replay: tidewake-sim --seed " + std::to_string(seed) +
                 " --script FILE --changes OUT");
  return recorder;
}

Recorder::Recorder(FILE* script, FILE* trace, SoundOutput& real) : script_(script), trace_(trace), sound_(real) {}

Recorder::~Recorder() {
  if (script_) std::fclose(script_);
  if (trace_) std::fclose(trace_);
}

void Recorder::Line(const std::string& text) {
  // The count rises even with no script file, so trace labels keep the line numbers a replay of
  // the script would give.
  ++line_;
  if (!script_) return;
  std::fputs(text.c_str(), script_);
  std::fputc('\n', script_);
}

void Recorder::Point(const Game& game, const std::string& label, bool always, const std::string& refusal) {
  const std::vector<std::string> sounds = sound_.TakeLog();
  std::vector<std::string> notes;
  if (!refusal.empty()) {
    // As the harness names it: the verb and its first word, and why.
    std::istringstream words(command_);
    std::string verb, target;
    words >> verb >> target;
    notes.push_back("line " + std::to_string(line_) + ": " + verb + " " + target + " refused: " + refusal);
  }
  if (trace_) {
    std::ostringstream text;
    changes_.Write(text, game, label, tick_, sounds, notes, always);
    std::fputs(text.str().c_str(), trace_);
  }
  // Both files end at the same event if the program is killed.
  if (script_) std::fflush(script_);
  if (trace_) std::fflush(trace_);
  // The quitting event's own point is still written; later calls return early.
  if (game.QuitRequested()) ended_ = true;
}

void Recorder::Started(const Game& game, uint32_t tick) {
  tick_ = tick;
  // A first event at the start tick then writes no tick line.
  tickWritten_ = tick;           // a replay starts its counter at 0, as this run's did
  Point(game, "L0", false, "");  // the harness's first point, before the script's first line
}

void Recorder::Keys(KeyState& keys) {
  if (ended_) return;
  std::string down, up;
  for (const KeyNameRow& row : kKeyNameRows) {
    const bool held = keys.IsHeld(row.key);
    bool& was = keys_[static_cast<size_t>(row.key)];
    if (held == was) continue;
    was = held;
    (held ? down : up).append(1, ' ').append(row.name);
  }
  // Releases are written before presses, each as one line listing all the key names.
  if (!up.empty()) Line("up" + up);
  if (!down.empty()) Line("down" + down);
}

void Recorder::Event(uint32_t tick, const std::string& command) {
  if (ended_) return;
  tick_ = tick;
  // A tick line is written only when the counter has moved since the last one written.
  if (tick != tickWritten_) {
    Line("tick " + std::to_string(tick));
    tickWritten_ = tick;
  }
  command_ = command;
  Line(command);
}

void Recorder::Handled(const Game& game, const std::string& refusal) {
  if (ended_) return;
  Point(game, "L" + std::to_string(line_), false, refusal);
}

void Recorder::Pumped(const Game& game, bool ran) {
  if (ended_) return;
  // A pass that ran a frame is labelled with the frame count and always written; otherwise it is
  // labelled with the script line.
  Point(game, ran ? std::to_string(game.FramesRun()) : "L" + std::to_string(line_), ran, "");
}

}  // namespace tw
