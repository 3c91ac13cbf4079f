// The sound output over SDL2_mixer. Each sample owns one mixing channel, so
// it plays at most once at a time and playing it again restarts it. The mix
// goes through a peak limiter (audio/peak_limiter.h) on its way to the sound
// card, so sounds that land together never clip.
//
// Samples are decoded on a loader thread, in the order they were asked for,
// so the title screen need not wait for the sound bank: SampleLoad checks the
// file and hands out the handle at once, and the first call that needs a
// sample's sound waits for its decoding. A file that turns out not to decode
// keeps its handle and plays nothing.
//
// What a sample decodes to is bounded, not only its file: 60 MB of 8 kHz
// mono is two hours, and over a gigabyte at the mixer's rate. The loader
// reads a WAV's header first (rate, channels, bits, length of its data) and
// refuses one longer than the sample's longest before decoding a byte; a
// sample that is no WAV whose header tells is refused too, and whatever is
// decoded is measured again. Music is streamed instead, a buffer at a time on
// the mixer's own thread, so it holds no more than its file (which has the
// size cap every sound file has) and no length of it can stall a frame.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound_output.h"

struct Mix_Chunk;
// SDL_mixer's own name for its music type, declared as it does, so that this
// header needs no SDL include.
typedef struct _Mix_Music Mix_Music;  // NOLINT(bugprone-reserved-identifier)

namespace tw {

class PeakLimiter;

class SdlSoundOutput final : public SoundOutput {
 public:
  SdlSoundOutput();
  ~SdlSoundOutput() override;
  bool Init() override;
  int ErrorCode() override { return error_; }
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

 private:
  struct Sample {
    std::string path;
    Mix_Chunk* chunk = nullptr;  // null until decoded, and when it did not decode
    bool loop = false;
    double longestSeconds = 0;
  };
  void DecodeSamples();                 // the loader thread
  Mix_Chunk* Decoded(uint32_t sample);  // waits until the sample has been decoded
  void StopLoader();

  bool open_ = false;
  int error_ = 0;
  // Shared with the loader thread, under loadMutex_: the loader decodes
  // samples_[decoded_] and stores its chunk; the game thread only appends.
  std::mutex loadMutex_;
  std::condition_variable loadChanged_;
  std::deque<Sample> samples_;
  size_t decoded_ = 0;
  bool stopLoading_ = false;
  std::thread loader_;
  std::map<uint32_t, Mix_Music*> streams_;
  uint32_t nextStream_ = 1;
  uint32_t playing_ = 0;
  std::unique_ptr<PeakLimiter> limiter_;  // on the mixer's thread while the device is open
};

}  // namespace tw
