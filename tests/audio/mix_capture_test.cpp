// The mix as the sound device receives it. A scripted trip is played by the
// headless game, which writes down every sound call frame by frame; the calls
// are then replayed through the real sound output, in step with the mixer,
// into SDL's disk driver, and the file it writes is what a sound card would
// have played. It must never reach full scale, and the balances the sound
// files are levelled for must still be heard in it: every effect over the
// music and the sea, the depth charge the loudest moment of the trip.
//
// The replay is paced by the mixer itself: after each buffer it mixes, the
// calls due by the next one are made from the mixer's thread, so the capture
// is the same on a loaded machine and runs as fast as the mixer can go.
//
// Usage: mix_capture_test SIM SEED SCRIPT MUSIC_DIR LEVELS_TABLE

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "assets/sound/loudness.h"
#include "audio/sdl_sound_output.h"

namespace tw {
namespace {

std::string g_sim, g_seed, g_script, g_music;
double g_blast = 0;  // the depth charge's loudest 400 ms, as levels.txt sets it

// One sound call of the game, at the tick of the frame that made it.
struct Call {
  uint32_t tick = 0;
  std::string what;  // as the recording writes it: "play hit.wav", "stream T1.mp3 loop", ...
};

// The quoted strings of the array that follows `key` in a trace line.
std::vector<std::string> StringsAfter(const std::string& line, const std::string& key) {
  std::vector<std::string> out;
  size_t at = line.find("\"" + key + "\":[");
  if (at == std::string::npos) return out;
  at += key.size() + 4;
  while (at < line.size() && line[at] != ']') {
    const size_t open = line.find('"', at);
    const size_t close = line.find('"', open + 1);
    if (open == std::string::npos || close == std::string::npos) break;
    out.push_back(line.substr(open + 1, close - open - 1));
    at = close + 1;
    while (at < line.size() && line[at] == ',') ++at;
  }
  return out;
}

// A file of this run's own, so that two runs at once (two builds) keep apart.
std::filesystem::path TempFile(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("tidewake-mix-" + std::to_string(getpid()) + "-" + name);
}

// Plays the script in the headless game and reads back its sound calls.
std::vector<Call> TripCalls() {
  const auto trace = TempFile("trace.jsonl");
  const std::string command =
      "'" + g_sim + "' --seed " + g_seed + " --script '" + g_script + "' --trace '" + trace.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<Call> calls;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("\"tick\":");
    if (at == std::string::npos) continue;
    const auto tick = static_cast<uint32_t>(std::strtoul(line.c_str() + at + 7, nullptr, 10));
    for (std::string& what : StringsAfter(line, "soundCalls")) calls.push_back({tick, std::move(what)});
  }
  std::filesystem::remove(trace);
  return calls;
}

// What the device was given: stereo frames scaled to [-1, 1], and the same
// as a 16-bit device holds them.
struct Capture {
  int rate = 0;
  std::vector<float> stereo;
  std::vector<int16_t> pcm16;

  size_t Frames() const { return stereo.size() / 2; }
};

// Replays calls on the mixer's thread: after each buffer is mixed, the calls
// due before the middle of the next one are made. Once the last call is made
// and three more seconds have been mixed, it is done.
class Replay {
 public:
  Replay(SoundOutput& out, const std::vector<Call>& calls, int rate, size_t bytesPerFrame, bool effects)
      : out_(out), calls_(calls), rate_(rate), bytesPerFrame_(bytesPerFrame), effects_(effects) {
    for (const Call& c : calls)
      if (c.what.rfind("load ", 0) == 0) {
        const bool loop = EndsWith(c.what, " loop");
        const std::string name = c.what.substr(5, c.what.size() - 5 - (loop ? 5 : 0));
        std::string path = g_music;
        path.append("/").append(name);
        handles_[name] = out_.SampleLoad(path, loop, 13);
        if (loop) loops_.insert(name);
      }
  }

  void Start() { armed_ = true; }
  // Waits until the replay is done: the size of a mixed buffer and the bytes
  // the replay took, from the first buffer its sounds play in.
  std::pair<uint64_t, uint64_t> Wait() {
    std::unique_lock<std::mutex> lock(doneMutex_);
    doneChanged_.wait(lock, [this] { return done_; });
    return {buffer_, length_};
  }

  static void Mixed(int /*channel*/, void* /*stream*/, int length, void* self) {
    static_cast<Replay*>(self)->AfterBuffer(static_cast<uint64_t>(length));
  }

 private:
  static bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  }

  void AfterBuffer(uint64_t length) {
    if (!armed_ || finished_) return;
    if (!started_) {
      started_ = true;
      buffer_ = length;
      firstTick_ = calls_.empty() ? 0 : calls_.front().tick;
    } else {
      bytes_ += length;
    }
    const uint64_t bufferFrames = length / bytesPerFrame_;
    const uint64_t next = bytes_ / bytesPerFrame_;  // where the next buffer starts
    for (; next_ < calls_.size() && FrameOf(calls_[next_].tick) < next + bufferFrames / 2; ++next_)
      Make(calls_[next_].what);
    const uint64_t last = calls_.empty() ? 0 : FrameOf(calls_.back().tick);
    if (next_ == calls_.size() && next >= last + 3 * static_cast<uint64_t>(rate_)) {
      finished_ = true;
      const std::lock_guard<std::mutex> lock(doneMutex_);
      length_ = bytes_;
      done_ = true;
      doneChanged_.notify_all();
    }
  }

  uint64_t FrameOf(uint32_t tick) const { return static_cast<uint64_t>(tick - firstTick_) * rate_ / 1000; }

  void Make(const std::string& what) {
    const auto space = what.find(' ');
    const std::string verb = what.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : what.substr(space + 1);
    if (verb == "play" || verb == "stop") {
      const auto it = handles_.find(rest);
      if (it == handles_.end()) return;
      if (verb == "stop") {
        out_.SampleStop(it->second);
      } else if (effects_ || loops_.count(rest) == 1) {
        out_.SamplePlay(it->second);
      }
    } else if (verb == "stream" && !EndsWith(rest, " missing")) {
      stream_ = out_.StreamCreateFile(g_music + "/" + rest.substr(0, rest.find(' ')));
      out_.StreamPlay(stream_, EndsWith(rest, " loop"));
    } else if (what == "stop stream") {
      out_.ChannelStop(stream_);
    } else if (what == "free stream") {
      out_.StreamFree(stream_);
      stream_ = 0;
    } else if (what == "stop all") {
      out_.Stop();
    }
  }

  SoundOutput& out_;
  const std::vector<Call>& calls_;
  const int rate_;
  const size_t bytesPerFrame_;
  const bool effects_;
  std::map<std::string, uint32_t> handles_;
  std::set<std::string> loops_;
  std::atomic<bool> armed_{false};
  // The mixer's thread only, once armed.
  uint32_t stream_ = 0;
  bool started_ = false, finished_ = false;
  uint64_t bytes_ = 0;  // mixed since the replay's first buffer
  uint32_t firstTick_ = 0;
  size_t next_ = 0;
  // Handed back when done.
  std::mutex doneMutex_;
  std::condition_variable doneChanged_;
  bool done_ = false;
  uint64_t buffer_ = 0, length_ = 0;
};

// The trip through the real sound output into SDL's disk driver. Without
// `effects` only the music and the loops play: the bed the effects sit on.
Capture CaptureTrip(const std::vector<Call>& calls, bool effects) {
  const auto file = TempFile(effects ? "full.raw" : "bed.raw");
  SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
  SDL_setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  SDL_setenv("SDL_DISKAUDIODELAY", "0", 1);  // no waiting as a sound card would: the replay keeps step itself
  Capture capture;
  std::pair<uint64_t, uint64_t> sizes;
  Uint16 format = 0;
  int channels = 0;
  {
    SdlSoundOutput out;
    if (!out.Init()) {
      ADD_FAILURE() << "the disk driver did not open";
      return capture;
    }
    Mix_QuerySpec(&capture.rate, &format, &channels);
    const size_t bytesPerFrame = static_cast<size_t>(channels) * SDL_AUDIO_BITSIZE(format) / 8;
    Replay replay(out, calls, capture.rate, bytesPerFrame, effects);
    EXPECT_NE(Mix_RegisterEffect(MIX_CHANNEL_POST, &Replay::Mixed, nullptr, &replay), 0) << Mix_GetError();
    replay.Start();
    sizes = replay.Wait();
    Mix_UnregisterAllEffects(MIX_CHANNEL_POST);
  }  // closes the device, and with it the file
  EXPECT_EQ(channels, 2);
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  // Before the replay the file holds only silence, as many buffers of it as
  // the device wrote while it was opening; the trip's music and sea start at
  // once, so its first sound is in the replay's first buffer.
  const auto [buffer, length] = sizes;
  const size_t sound = bytes.find_first_not_of('\0');
  const size_t start = sound == std::string::npos || buffer == 0 ? 0 : sound - sound % buffer;
  EXPECT_GE(bytes.size(), start + length) << "the file is shorter than the replay";
  const std::string part = bytes.substr(std::min(start, bytes.size()), length);
  if (format == AUDIO_S16SYS) {
    capture.pcm16.resize(part.size() / 2);
    std::memcpy(capture.pcm16.data(), part.data(), capture.pcm16.size() * 2);
    for (const int16_t s : capture.pcm16) capture.stereo.push_back(static_cast<float>(s) / 32768.0f);
  } else if (format == AUDIO_F32SYS) {
    capture.stereo.resize(part.size() / 4);
    std::memcpy(capture.stereo.data(), part.data(), capture.stereo.size() * 4);
    // As SDL hands float samples to a 16-bit sound card.
    for (const float s : capture.stereo)
      capture.pcm16.push_back(s >= 1.0f    ? int16_t{32767}
                              : s <= -1.0f ? int16_t{-32768}
                                           : static_cast<int16_t>(s * 32767.0f));
  } else {
    ADD_FAILURE() << "the mixer plays a format this test does not read: " << format;
  }
  return capture;
}

// Loudest 400 ms of frames [from, from + count), in LUFS.
double MomentMax(const Capture& c, size_t from, size_t count) {
  from = std::min(from, c.Frames());
  count = std::min(count, c.Frames() - from);
  const std::vector<float> part(c.stereo.begin() + static_cast<std::ptrdiff_t>(2 * from),
                                c.stereo.begin() + static_cast<std::ptrdiff_t>(2 * (from + count)));
  return loudness::Measure(part, false, static_cast<unsigned>(c.rate)).momentaryMax;
}

// A one-shot effect of the trip and the loudest 400 ms of the first 600 ms
// it plays, in the whole mix and in the bed alone.
struct Moment {
  std::string file;
  size_t at = 0, length = 0;  // frames
  double mix = 0, bed = 0;
};

class MixCapture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    calls_ = new std::vector<Call>(TripCalls());
    full_ = new Capture(CaptureTrip(*calls_, true));
    bed_ = new Capture(CaptureTrip(*calls_, false));
    moments_ = new std::vector<Moment>;
    std::set<std::string> loops;
    for (const Call& c : *calls_)
      if (c.what.rfind("load ", 0) == 0 && c.what.find(" loop") != std::string::npos)
        loops.insert(c.what.substr(5, c.what.find(" loop") - 5));
    const uint32_t first = calls_->empty() ? 0 : calls_->front().tick;
    for (const Call& c : *calls_) {
      if (c.what.rfind("play ", 0) != 0 || loops.count(c.what.substr(5)) == 1) continue;
      Moment m;
      m.file = c.what.substr(5);
      m.at = static_cast<size_t>(c.tick - first) * static_cast<size_t>(full_->rate) / 1000;
      m.length = static_cast<size_t>(full_->rate) * 6 / 10;
      m.mix = MomentMax(*full_, m.at, m.length);
      m.bed = MomentMax(*bed_, m.at, m.length);
      std::printf("%7.2f s %-20s mix %6.2f LUFS, bed %6.2f LUFS, over the bed %5.2f dB\n", double(m.at) / full_->rate,
                  m.file.c_str(), m.mix, m.bed, m.mix - m.bed);
      moments_->push_back(m);
    }
  }
  static void TearDownTestSuite() {
    delete calls_;
    delete full_;
    delete bed_;
    delete moments_;
  }
  static std::vector<Call>* calls_;
  static Capture* full_;
  static Capture* bed_;
  static std::vector<Moment>* moments_;
};

std::vector<Call>* MixCapture::calls_ = nullptr;
Capture* MixCapture::full_ = nullptr;
Capture* MixCapture::bed_ = nullptr;
std::vector<Moment>* MixCapture::moments_ = nullptr;

TEST_F(MixCapture, NeverReachesFullScale) {
  ASSERT_GT(full_->Frames(), static_cast<size_t>(full_->rate) * 10) << "the trip was not captured";
  ASSERT_EQ(bed_->Frames(), full_->Frames());
  size_t clipped = 0;
  for (const int16_t s : full_->pcm16) clipped += std::abs(static_cast<int>(s)) >= 32767;
  float peak = 0;
  for (const float s : full_->stereo) peak = std::max(peak, std::abs(s));
  const double peakDb = 20 * std::log10(std::max(peak, 1e-9f));
  std::printf("captured %.1f s: peak %.2f dBFS, %zu samples at full scale\n", double(full_->Frames()) / full_->rate,
              peakDb, clipped);
  EXPECT_EQ(clipped, 0u);
  EXPECT_LE(peakDb, -0.5);
}

TEST_F(MixCapture, EveryEffectStandsOutOfTheBedAndTheBlastIsTheLoudest) {
  const auto boom =
      std::find_if(moments_->begin(), moments_->end(), [](const Moment& m) { return m.file == "boom.wav"; });
  ASSERT_NE(boom, moments_->end()) << "the trip has no depth charge going off";
  ASSERT_GE(moments_->size(), 8u) << "the trip plays too few effects to judge the mix";
  std::set<std::string> heard;
  for (const Moment& m : *moments_) {
    SCOPED_TRACE(m.file + " at " + std::to_string(double(m.at) / full_->rate) + " s");
    heard.insert(m.file);
    EXPECT_GT(m.mix, m.bed + 4.0) << "not heard over the music and the sea";
    const bool apart = m.at + m.length <= boom->at || boom->at + boom->length <= m.at;
    if (apart) {
      EXPECT_GT(boom->mix, m.mix + 1.0) << "as loud as the depth charge";
    }
  }
  for (const char* file : {"harp_fire.wav", "hit.wav", "bomb_beep.wav", "cash.wav"})
    EXPECT_EQ(heard.count(file), 1u) << file << " is not played in the trip";
  // The blast keeps the loudness it was levelled to, the limiter's work and
  // the bed under it included: headroom is not had by turning it all down.
  EXPECT_NEAR(boom->mix, g_blast, 1.5);
}

// The level levels.txt gives the depth charge's class.
bool ReadBlastLevel(const std::string& path) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string key, name, measure;
    if (words >> key >> name >> measure >> g_blast && key == "class" && name == "blast") return true;
  }
  return false;
}

}  // namespace
}  // namespace tw

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s SIM SEED SCRIPT MUSIC_DIR LEVELS_TABLE\n", argv[0]);
    return 2;
  }
  if (!tw::ReadBlastLevel(argv[5])) {
    std::fprintf(stderr, "%s: no blast class in %s\n", argv[0], argv[5]);
    return 2;
  }
  tw::g_sim = argv[1];
  tw::g_seed = argv[2];
  tw::g_script = argv[3];
  tw::g_music = argv[4];
  return RUN_ALL_TESTS();
}
