// Checks the built sound files through the same SDL2_mixer calls the game
// uses: every file decodes, lasts as long as its kind should, starts at once,
// sits at the common level, and the looping ones join end to start cleanly.
// Usage: sound_files_test MUSIC_DIR (the folder build.sh wrote into).

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string g_musicDir;

// Decoded audio as the mixer holds it: interleaved signed 16-bit frames.
struct Pcm {
  std::vector<int16_t> samples;
  int channels = 0;
  int rate = 0;

  size_t Frames() const { return samples.size() / channels; }
  double Seconds() const { return double(Frames()) / rate; }
  int16_t At(size_t frame, int ch) const { return samples[frame * channels + ch]; }

  // RMS of frames [from, from + count), all channels, in dBFS.
  double RmsDb(size_t from, size_t count) const {
    double sum = 0;
    for (size_t f = from; f < from + count; ++f)
      for (int c = 0; c < channels; ++c) sum += double(At(f, c)) * At(f, c);
    const double rms = std::sqrt(sum / double(count * channels)) / 32768.0;
    return rms > 0 ? 20 * std::log10(rms) : -200;
  }

  // Loudest RMS over any 200 ms stretch, stepping 10 ms.
  double LoudestDb() const {
    const size_t win = std::min<size_t>(Frames(), rate / 5);
    double best = -200;
    for (size_t f = 0; f + win <= Frames(); f += rate / 100) best = std::max(best, RmsDb(f, win));
    return best;
  }

  int Peak() const {
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
    return peak;
  }
};

class SoundFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    Mix_Init(MIX_INIT_MP3);
  }
  static void TearDownTestSuite() {
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
  }

  static std::string PathOf(const std::string& name) { return g_musicDir + "/" + name; }

  // Decodes a file with Mix_LoadWAV (which also reads mp3) into mixer format.
  static bool Decode(const std::string& path, Pcm& out) {
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) return false;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    EXPECT_EQ(format, AUDIO_S16SYS);
    out.rate = rate;
    out.channels = channels;
    const auto* data = reinterpret_cast<const int16_t*>(chunk->abuf);
    out.samples.assign(data, data + chunk->alen / sizeof(int16_t));
    Mix_FreeChunk(chunk);
    return true;
  }
};

struct EffectCase {
  const char* file;
  double minSeconds;
  double maxSeconds;
  bool loops;
};

// Durations by kind: quick shots, longer crowd and victory sounds, loops of
// a few seconds, and the fuse beep that must outlast the 2.5 s fuse.
const EffectCase kEffects[] = {
    {"harp_fire.wav", 0.15, 1.5, false},  {"harp_fire2.wav", 0.15, 1.5, false},
    {"harp_fire3.wav", 0.15, 1.5, false}, {"boom.wav", 0.8, 3.0, false},
    {"bomb_beep.wav", 2.3, 3.0, false},   {"sea.wav", 2.0, 6.5, true},
    {"cash.wav", 0.3, 2.0, false},        {"dolphin_caught.wav", 0.5, 3.5, false},
    {"engine.wav", 1.0, 6.5, true},       {"engine_moving.wav", 1.0, 6.5, true},
    {"boing.wav", 0.2, 1.5, false},       {"hit.wav", 0.1, 1.0, false},
    {"harp.wav", 0.5, 3.0, false},        {"outwater.wav", 0.2, 1.5, false},
    {"hit_simple.wav", 0.1, 1.0, false},  {"splash.wav", 0.3, 1.5, false},
    {"applause.wav", 2.0, 5.5, false},    {"boo.wav", 1.5, 5.5, false},
    {"volt.wav", 0.2, 1.5, false},        {"horn.wav", 0.8, 2.5, false},
    {"fanfare.wav", 2.0, 5.5, false},     {"ESB001.wav", 1.0, 3.0, false},
    {"STW03.wav", 1.0, 4.0, false},
};

// The seam of a loop: the step from its last frame to its first must look
// like any other step in the file (no click), and the level just before and
// just after the wrap must match (no jump in loudness, no gap).
void ExpectSeamless(const Pcm& pcm, const std::string& name, double rmsToleranceDb) {
  const size_t n = pcm.Frames();
  for (int c = 0; c < pcm.channels; ++c) {
    double sumSq = 0;
    for (size_t f = 1; f < n; ++f) {
      const double d = double(pcm.At(f, c)) - pcm.At(f - 1, c);
      sumSq += d * d;
    }
    const double stepRms = std::sqrt(sumSq / double(n - 1));
    const double seam = std::abs(double(pcm.At(0, c)) - pcm.At(n - 1, c));
    EXPECT_LE(seam, 5 * stepRms + 16) << name << " clicks at the loop point, channel " << c;
  }
  const size_t edge = pcm.rate / 50;  // 20 ms either side of the wrap
  const double tail = pcm.RmsDb(n - edge, edge);
  const double head = pcm.RmsDb(0, edge);
  EXPECT_GT(tail, -50) << name << " ends in silence, so the loop has a gap";
  EXPECT_GT(head, -50) << name << " starts with silence, so the loop has a gap";
  EXPECT_NEAR(head, tail, rmsToleranceDb) << name << " jumps in level at the loop point";
}

TEST_F(SoundFiles, EffectsDecodeAtTheCommonLevelAndSoundAtOnce) {
  for (const EffectCase& e : kEffects) {
    SCOPED_TRACE(e.file);
    Pcm pcm;
    ASSERT_TRUE(Decode(PathOf(e.file), pcm)) << Mix_GetError();
    EXPECT_GE(pcm.Seconds(), e.minSeconds);
    EXPECT_LE(pcm.Seconds(), e.maxSeconds);
    // Heard the moment it is played: something within the first 10 ms.
    EXPECT_GT(pcm.RmsDb(0, pcm.rate / 100), -60);
    // Peaks stay under -1 dBFS (32768 * 10^(-1/20) = 29204).
    EXPECT_LT(pcm.Peak(), 29204);
    // Effects are levelled to one loudness, some a few dB under where a
    // sharp attack had to be spared from the limiter.
    const double loud = pcm.LoudestDb();
    EXPECT_GT(loud, -19.5);
    EXPECT_LT(loud, -12.5);
    if (e.loops) ExpectSeamless(pcm, e.file, 3.0);
  }
}

TEST_F(SoundFiles, JukeboxTracksLoopWithoutAGapAndSitUnderTheEffects) {
  Pcm sea;
  ASSERT_TRUE(Decode(PathOf("sea.wav"), sea));
  for (const char* name : {"T1.mp3", "T2.mp3", "T3.mp3"}) {
    SCOPED_TRACE(name);
    Mix_Music* music = Mix_LoadMUS(PathOf(name).c_str());
    ASSERT_NE(music, nullptr) << Mix_GetError();
    const double seconds = Mix_MusicDuration(music);
    Mix_FreeMusic(music);
    EXPECT_GE(seconds, 60.0);
    EXPECT_LE(seconds, 120.0);

    Pcm pcm;
    ASSERT_TRUE(Decode(PathOf(name), pcm)) << Mix_GetError();
    EXPECT_NEAR(pcm.Seconds(), seconds, 0.05);
    // Music notes start and stop at the loop point, so allow more change in
    // level there than for the steady effect loops.
    ExpectSeamless(pcm, name, 12.0);
    const double overall = pcm.RmsDb(0, pcm.Frames());
    EXPECT_LT(overall, sea.RmsDb(0, sea.Frames()) - 2.5) << "music should sit under the effects";
    EXPECT_GT(overall, -30);
  }
}

TEST_F(SoundFiles, EndingTuneLastsAboutHalfAMinute) {
  Mix_Music* music = Mix_LoadMUS(PathOf("end.mp3").c_str());
  ASSERT_NE(music, nullptr) << Mix_GetError();
  EXPECT_EQ(Mix_GetMusicType(music), MUS_MP3);
  const double seconds = Mix_MusicDuration(music);
  Mix_FreeMusic(music);
  EXPECT_GE(seconds, 25.0);
  EXPECT_LE(seconds, 40.0);
}

// Broken files must fail to load (or load short) and never bring the game down.
TEST_F(SoundFiles, CorruptOrTruncatedFilesAreRefusedWithoutCrashing) {
  std::ifstream in(PathOf("harp_fire.wav"), std::ios::binary);
  ASSERT_TRUE(in);
  const std::string wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(wav.size(), 1000u);

  const std::string dir = ::testing::TempDir();
  auto write = [&](const std::string& name, const std::string& bytes) {
    const std::string path = dir + "/tidewake_" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  std::string garbage(4096, '\0');
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 2654435761u) >> 13);

  struct Broken {
    const char* name;
    std::string bytes;
  };
  const Broken refused[] = {
      {"empty.wav", ""},
      {"garbage.wav", garbage},
      {"header_cut.wav", wav.substr(0, 30)},  // stops inside the format chunk
      {"no_riff.wav", "RIFX" + wav.substr(4)},
  };
  for (const Broken& b : refused) {
    SCOPED_TRACE(b.name);
    Mix_Chunk* chunk = Mix_LoadWAV(write(b.name, b.bytes).c_str());
    EXPECT_EQ(chunk, nullptr);
    if (chunk) Mix_FreeChunk(chunk);
  }

  // Cut in the middle of the samples: refused or shortened, either is fine.
  Mix_Chunk* half = Mix_LoadWAV(write("half.wav", wav.substr(0, wav.size() / 2)).c_str());
  if (half) {
    EXPECT_LE(half->alen, 2 * wav.size());  // at most the mixer's stereo copy
    Mix_FreeChunk(half);
  }

  for (const Broken& b : {Broken{"empty.mp3", ""}, Broken{"garbage.mp3", garbage}}) {
    SCOPED_TRACE(b.name);
    Mix_Music* music = Mix_LoadMUS(write(b.name, b.bytes).c_str());
    EXPECT_EQ(music, nullptr);
    if (music) Mix_FreeMusic(music);
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s MUSIC_DIR\n", argv[0]);
    return 2;
  }
  g_musicDir = argv[1];
  return RUN_ALL_TESTS();
}
