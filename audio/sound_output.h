// The sound output the game plays through: samples that play at most once
// at a time (playing again restarts them), optionally looping, and one music
// stream. Handle 0 stands for "nothing": every call accepts it and does
// nothing. A missing file gives handle 0; a file that cannot be decoded
// gives handle 0 or a handle that plays nothing, and so does a sample that
// would play longer than the `longestSeconds` it is loaded with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tw {

class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  virtual bool Init() = 0;      // false: no sound device
  virtual int ErrorCode() = 0;  // why Init failed
  virtual uint32_t SampleLoad(const std::string& path, bool loop, double longestSeconds) = 0;
  virtual void SamplePlay(uint32_t sample) = 0;
  virtual void SampleStop(uint32_t sample) = 0;
  virtual uint32_t StreamCreateFile(const std::string& path) = 0;
  virtual void StreamPlay(uint32_t stream, bool loop) = 0;
  virtual void ChannelStop(uint32_t stream) = 0;
  virtual void StreamFree(uint32_t stream) = 0;
  virtual bool ChannelIsActive(uint32_t sample) = 0;
  virtual void Stop() = 0;
  virtual void Free() = 0;
};

// Plays nothing and writes down every call as a short line ("play cash.wav",
// "stream T1.mp3 loop", "free stream"). Handles are numbered from 1; a file
// name listed in `missing` gives handle 0, as a missing file would.
class RecordingSoundOutput final : public SoundOutput {
 public:
  bool initOk = true;
  std::vector<std::string> missing;

  bool Init() override;
  int ErrorCode() override { return initOk ? 0 : 23; }
  uint32_t SampleLoad(const std::string& path, bool loop, double longestSeconds) override;
  void SamplePlay(uint32_t sample) override;
  void SampleStop(uint32_t sample) override;
  uint32_t StreamCreateFile(const std::string& path) override;
  void StreamPlay(uint32_t stream, bool loop) override;
  void ChannelStop(uint32_t stream) override;
  void StreamFree(uint32_t stream) override;
  bool ChannelIsActive(uint32_t sample) override;
  void Stop() override;
  void Free() override;

  // The calls since the last TakeLog.
  std::vector<std::string> TakeLog();
  const std::vector<std::string>& Log() const { return log_; }

 private:
  struct Sample {
    std::string name;
    bool loop = false;
    bool playing = false;
  };
  std::string NameOf(uint32_t sample) const;
  std::vector<Sample> samples_;
  std::vector<std::string> streams_;
  std::vector<std::string> log_;
};

std::string BaseName(const std::string& path);

}  // namespace tw
