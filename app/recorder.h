// A test run's record of what the window fed the game, and of what the game
// did with it. With TIDEWAKE_TEST_RECORD=FILE the program writes, as it
// runs, a script in the harness's own language: every event that reached the
// game (clicks, check boxes, the mouse passing, close boxes, the pause key,
// the test keys' shortcuts), each pass of the frame timer (`pump`), the keys
// as the trip reads them (`down`, `up`) and the counter's reading before each
// (`tick`). With TIDEWAKE_TEST_TRACE=FILE it writes its own change trace,
// as `tidewake-sim --changes` writes one. Replayed with the same seed, the
// record gives the same trace line for line: whatever differs is the window
// and the harness disagreeing about the game.
//
// A player's run sets neither and no file is written. Each file must be a
// new or regular file (not a link, a pipe or a device), and the two must be
// different files; otherwise stderr says why and that file is not written.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound_output.h"
#include "game/trace.h"
#include "platform/services.h"

namespace tw {

class Game;

// The real sound output, with every call written down as the harness's
// recording output writes it (handles numbered alike, so the trace's sound
// calls and handles match the replay's).
class LoggedSoundOutput final : public SoundOutput {
 public:
  explicit LoggedSoundOutput(SoundOutput& real) : real_(real) {}
  bool Init() override;
  int ErrorCode() override { return real_.ErrorCode(); }
  uint32_t SampleLoad(const std::string& path, bool loop, double longestSeconds) override;
  void SamplePlay(uint32_t sample) override;
  void SampleStop(uint32_t sample) override;
  uint32_t StreamCreateFile(const std::string& path) override;
  void StreamPlay(uint32_t stream, bool loop) override;
  void ChannelStop(uint32_t stream) override;
  void StreamFree(uint32_t stream) override;
  bool ChannelIsActive(uint32_t sample) override { return real_.ChannelIsActive(sample); }
  void Stop() override;
  void Free() override;
  std::vector<std::string> TakeLog() { return log_.TakeLog(); }

 private:
  // A handle the real output numbered otherwise than the recording: said
  // once on stderr (the trace shows the difference too).
  void Compare(const char* what, const std::string& path, uint32_t real, uint32_t logged);
  SoundOutput& real_;
  RecordingSoundOutput log_;
  bool told_ = false;
};

class Recorder {
 public:
  // The recorder a test run asks for, or null (a player's run).
  static std::unique_ptr<Recorder> FromEnvironment(SoundOutput& real, uint64_t seed);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  SoundOutput& Sound() { return sound_; }
  // Program start has run: the whole state, as the replay's first point.
  void Started(const Game& game, uint32_t tick);
  // The trip's keys as the game reads them now; what changed since the last
  // reading is written as `up` and `down`.
  void Keys(KeyState& keys);
  // An event is about to reach the game, at the counter's reading `tick`:
  // `command` is its script line ("click Form1.Command4", "pump").
  void Event(uint32_t tick, const std::string& command);
  // The game has taken the event; `refusal` says why it did not reach it
  // (as the harness says it), empty when it did.
  void Handled(const Game& game, const std::string& refusal);
  // One pass of the frame timer ran (`ran`: a frame with it).
  void Pumped(const Game& game, bool ran);

 private:
  Recorder(FILE* script, FILE* trace, SoundOutput& real);
  void Line(const std::string& text);
  void Point(const Game& game, const std::string& label, bool always, const std::string& refusal);

  FILE* script_;
  FILE* trace_;
  LoggedSoundOutput sound_;
  ChangeTrace changes_;
  int line_ = 0;  // script lines written
  uint32_t tick_ = 0;
  std::optional<uint32_t> tickWritten_;
  std::string command_;  // the event being handled
  std::array<bool, kKeyCount> keys_{};
  bool ended_ = false;  // the game has quit: the replay stops there too
};

}  // namespace tw
