#include "audio/sdl_sound_output.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "audio/peak_limiter.h"

namespace tw {

namespace {

// Error codes for the start-up message: which step failed.
constexpr int kSdlInitFailed = 1;
constexpr int kOpenAudioFailed = 2;
// The sea and engine loops play under everything else.
constexpr int kLoopVolume = MIX_MAX_VOLUME * 6 / 10;
constexpr int kMusicVolume = MIX_MAX_VOLUME * 8 / 10;
constexpr uint32_t kStreamBase = 0x10000;
// The most the mix may reach, -1 dBFS, as the file levels' ceiling: sounds
// that land together may add up past it, and the limiter takes them back.
constexpr float kMixCeiling = 0.891f;
// Our largest sound file is a few megabytes; anything far bigger is not one.
constexpr std::uintmax_t kMaxSoundFileBytes = 64u << 20;

// Only a regular file of a sane size is handed to the decoder: a link to a
// device that never ends, or a pipe, would hold start-up for ever.
bool LoadableSoundFile(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::is_regular_file(status)) return false;
  const auto size = std::filesystem::file_size(path, ec);
  return !ec && size <= kMaxSoundFileBytes;
}

// How many seconds a WAV file holds, from its header: the rate, channels and
// bits of its format, and the length of its sound data (no more than the file
// really has). Negative when the file is no WAV whose header tells.
double WavSeconds(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[12];
  if (!in.read(reinterpret_cast<char*>(head), sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0)
    return -1;
  auto u32 = [](const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
  };
  auto u16 = [](const unsigned char* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; };
  uint32_t rate = 0, channels = 0, bits = 0;
  // Chunks follow one another, each padded to an even length; a few dozen
  // are more than any sound file has.
  for (int chunk = 0; chunk < 64; ++chunk) {
    unsigned char id[8];
    if (!in.read(reinterpret_cast<char*>(id), sizeof id)) return -1;
    const uint32_t length = u32(id + 4);
    const std::streamoff start = in.tellg();
    if (std::memcmp(id, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (length < sizeof fmt || !in.read(reinterpret_cast<char*>(fmt), sizeof fmt)) return -1;
      channels = u16(fmt + 2);
      rate = u32(fmt + 4);
      bits = u16(fmt + 14);
    } else if (std::memcmp(id, "data", 4) == 0) {
      if (rate == 0 || channels == 0 || bits == 0) return -1;  // no format before the data
      in.seekg(0, std::ios::end);
      const auto rest = static_cast<double>(in.tellg() - start);
      const double bytes = std::min(static_cast<double>(length), rest);
      return bytes * 8 / (static_cast<double>(rate) * channels * bits);
    }
    in.seekg(start + static_cast<std::streamoff>(length) + (length & 1));
  }
  return -1;
}

// Decodes a sample unless it would play longer than `longestSeconds`:
// measured from its header before, and from what it decoded to after.
Mix_Chunk* DecodeBounded(const std::string& path, double longestSeconds) {
  const double seconds = WavSeconds(path);
  if (seconds < 0 || seconds > longestSeconds) return nullptr;
  Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());  // null if it does not decode
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (chunk && Mix_QuerySpec(&rate, &format, &channels) != 0) {
    const double bytesPerSecond = static_cast<double>(rate) * channels * SDL_AUDIO_BITSIZE(format) / 8;
    if (static_cast<double>(chunk->alen) > longestSeconds * bytesPerSecond) {
      Mix_FreeChunk(chunk);
      chunk = nullptr;
    }
  }
  return chunk;
}

// SDL_mixer's last step on every mixed buffer: the limiter, on float frames.
void LimitMix(void* limiter, Uint8* stream, int bytes) {
  auto& limit = *static_cast<PeakLimiter*>(limiter);
  const size_t frames = static_cast<size_t>(bytes) / sizeof(float) / static_cast<size_t>(limit.Channels());
  limit.Run(reinterpret_cast<float*>(stream), frames);
}

}  // namespace

SdlSoundOutput::SdlSoundOutput() = default;
SdlSoundOutput::~SdlSoundOutput() { Free(); }

bool SdlSoundOutput::Init() {
  // The window system owns the program's signals; SDL would swallow them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "tidewake: no sound: %s\n", SDL_GetError());
    error_ = kSdlInitFailed;
    return false;
  }
  // The mixer adds the sounds up in floats, which do not clip past full
  // scale: the limiter gets the sum whole. The format is not SDL's to change.
  if (Mix_OpenAudioDevice(44100, AUDIO_F32SYS, 2, 1024, nullptr,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
    std::fprintf(stderr, "tidewake: no sound: %s\n", Mix_GetError());
    error_ = kOpenAudioFailed;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  int rate = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  limiter_ = std::make_unique<PeakLimiter>(rate, channels, kMixCeiling);
  Mix_SetPostMix(LimitMix, limiter_.get());
  Mix_Init(MIX_INIT_MP3);
  Mix_AllocateChannels(32);
  Mix_VolumeMusic(kMusicVolume);
  open_ = true;
  return true;
}

uint32_t SdlSoundOutput::SampleLoad(const std::string& path, bool loop, double longestSeconds) {
  if (!open_ || !LoadableSoundFile(path)) return 0;  // missing: plays nothing
  size_t count = 0;
  {
    const std::lock_guard<std::mutex> lock(loadMutex_);
    samples_.push_back({path, nullptr, loop, longestSeconds});
    count = samples_.size();
  }
  loadChanged_.notify_all();
  if (!loader_.joinable()) loader_ = std::thread(&SdlSoundOutput::DecodeSamples, this);
  if (static_cast<int>(count) > Mix_AllocateChannels(-1)) Mix_AllocateChannels(static_cast<int>(count) + 8);
  return static_cast<uint32_t>(count);
}

void SdlSoundOutput::DecodeSamples() {
  std::unique_lock<std::mutex> lock(loadMutex_);
  for (;;) {
    loadChanged_.wait(lock, [this] { return stopLoading_ || decoded_ < samples_.size(); });
    if (stopLoading_) return;
    const std::string path = samples_[decoded_].path;
    const bool loop = samples_[decoded_].loop;
    const double longest = samples_[decoded_].longestSeconds;
    lock.unlock();
    Mix_Chunk* chunk = DecodeBounded(path, longest);  // null if it does not decode or is too long
    if (chunk && loop) Mix_VolumeChunk(chunk, kLoopVolume);
    lock.lock();
    samples_[decoded_++].chunk = chunk;
    loadChanged_.notify_all();
  }
}

Mix_Chunk* SdlSoundOutput::Decoded(uint32_t sample) {
  std::unique_lock<std::mutex> lock(loadMutex_);
  loadChanged_.wait(lock, [this, sample] { return decoded_ >= sample; });
  return samples_[sample - 1].chunk;
}

void SdlSoundOutput::StopLoader() {
  if (!loader_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(loadMutex_);
    stopLoading_ = true;
  }
  loadChanged_.notify_all();
  loader_.join();
}

void SdlSoundOutput::SamplePlay(uint32_t sample) {
  if (!open_ || sample == 0 || sample > samples_.size()) return;
  Mix_Chunk* chunk = Decoded(sample);
  if (!chunk) return;  // did not decode: plays nothing
  Mix_PlayChannel(static_cast<int>(sample - 1), chunk, samples_[sample - 1].loop ? -1 : 0);
}

void SdlSoundOutput::SampleStop(uint32_t sample) {
  if (!open_ || sample == 0 || sample > samples_.size()) return;
  Mix_HaltChannel(static_cast<int>(sample - 1));
}

bool SdlSoundOutput::ChannelIsActive(uint32_t sample) {
  if (!open_ || sample == 0 || sample > samples_.size()) return false;
  return Mix_Playing(static_cast<int>(sample - 1)) != 0;
}

uint32_t SdlSoundOutput::StreamCreateFile(const std::string& path) {
  if (!open_ || !LoadableSoundFile(path)) return 0;
  Mix_Music* music = Mix_LoadMUS(path.c_str());
  if (!music) return 0;
  const uint32_t handle = kStreamBase + nextStream_++;
  streams_[handle] = music;
  return handle;
}

void SdlSoundOutput::StreamPlay(uint32_t stream, bool loop) {
  const auto it = streams_.find(stream);
  if (it == streams_.end()) return;
  if (Mix_PlayMusic(it->second, loop ? -1 : 1) == 0) playing_ = stream;
}

void SdlSoundOutput::ChannelStop(uint32_t stream) {
  if (stream != 0 && stream == playing_) {
    Mix_HaltMusic();
    playing_ = 0;
  }
}

void SdlSoundOutput::StreamFree(uint32_t stream) {
  const auto it = streams_.find(stream);
  if (it == streams_.end()) return;  // 0 or already freed: nothing to do
  ChannelStop(stream);
  Mix_FreeMusic(it->second);
  streams_.erase(it);
}

void SdlSoundOutput::Stop() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  playing_ = 0;
}

void SdlSoundOutput::Free() {
  if (!open_) return;
  Stop();
  for (auto& [handle, music] : streams_) Mix_FreeMusic(music);
  streams_.clear();
  StopLoader();
  for (auto& s : samples_) Mix_FreeChunk(s.chunk);  // null for what was never decoded: nothing to free
  samples_.clear();
  decoded_ = 0;
  stopLoading_ = false;
  Mix_SetPostMix(nullptr, nullptr);
  Mix_CloseAudio();
  limiter_.reset();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  open_ = false;
}

}  // namespace tw
