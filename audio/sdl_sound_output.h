// The sound output over SDL2_mixer. Each sample owns one mixing channel, so
// it plays at most once at a time and playing it again restarts it.
#pragma once

#include <map>
#include <vector>

#include "audio/sound_output.h"

struct Mix_Chunk;
// SDL_mixer's own name for its music type, declared as it does, so that this
// header needs no SDL include.
typedef struct _Mix_Music Mix_Music;  // NOLINT(bugprone-reserved-identifier)

namespace tw {

class SdlSoundOutput final : public SoundOutput {
 public:
  ~SdlSoundOutput() override;
  bool Init() override;
  int ErrorCode() override { return error_; }
  uint32_t SampleLoad(const std::string& path, bool loop) override;
  void SamplePlay(uint32_t sample) override;
  void SampleStop(uint32_t sample) override;
  uint32_t StreamCreateFile(const std::string& path) override;
  void StreamPlay(uint32_t stream, bool loop) override;
  void ChannelStop(uint32_t stream) override;
  void StreamFree(uint32_t stream) override;
  bool ChannelIsActive(uint32_t sample) override;
  void Stop() override;
  void Free() override;

 private:
  struct Sample {
    Mix_Chunk* chunk = nullptr;
    bool loop = false;
  };
  bool open_ = false;
  int error_ = 0;
  std::vector<Sample> samples_;
  std::map<uint32_t, Mix_Music*> streams_;
  uint32_t nextStream_ = 1;
  uint32_t playing_ = 0;
};

}  // namespace tw
