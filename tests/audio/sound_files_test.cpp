// Checks the built sound files through the same SDL2_mixer calls the game
// uses: every file decodes, lasts as long as its kind should, starts at once,
// and the looping ones join end to start cleanly. Loudness is held to the
// level table the build levelled by: each file to its class, and the mix as
// the player hears it, on headphones and through laptop speakers.
// Usage: sound_files_test MUSIC_DIR LEVELS_TABLE (build.sh's output folder
// and its levels.txt).

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "assets/sound/loudness.h"

namespace {

std::string g_musicDir;
std::string g_levelsPath;

// levels.txt: the loudness classes and which file belongs to which.
struct LevelClass {
  char measure = 'M';  // 'M' loudest 400 ms, 'I' integrated
  double target = 0;
  double playDb = 0;  // the volume the game plays the class at, in dB
  bool loops = false;
};

// A file of the game: its class and how long it may last.
struct SoundRow {
  std::string file;
  std::string cls;
  double minSeconds = 0;
  double maxSeconds = 0;
};

struct LevelTable {
  std::map<std::string, LevelClass> classes;
  std::vector<SoundRow> sounds;
  double tolerance = 0;
  double ceiling = 0;
};

// Reads the table; a line it cannot read fails the test that asked for it.
bool ReadLevels(const std::string& path, LevelTable& table, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string key;
    if (!(words >> key)) continue;
    bool ok = true;
    if (key == "class") {
      std::string name, measure, kind;
      double target = 0, play = 0;
      ok = bool(words >> name >> measure >> target >> play >> kind) && (measure == "M" || measure == "I") &&
           (kind == "loop" || kind == "once") && play > 0 && play <= 100;
      if (ok) table.classes[name] = {measure[0], target, 20 * std::log10(play / 100), kind == "loop"};
    } else if (key == "sound") {
      SoundRow row;
      std::string handle;
      ok = bool(words >> row.file >> row.cls >> row.minSeconds >> row.maxSeconds >> handle) &&
           table.classes.count(row.cls) == 1 && row.minSeconds < row.maxSeconds;
      if (ok) table.sounds.push_back(row);
    } else if (key == "tolerance") {
      ok = bool(words >> table.tolerance) && table.tolerance > 0;
    } else if (key == "ceiling") {
      ok = bool(words >> table.ceiling) && table.ceiling < 0;
    } else {
      ok = false;
    }
    if (!ok) {
      error = path;
      error.append(":").append(std::to_string(number)).append(": cannot read \"").append(line).append("\"");
      return false;
    }
  }
  if (table.sounds.empty()) error = path + " lists no sounds";
  return !table.sounds.empty();
}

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

  // Loudness figures, as a stereo float signal (the mixer's own layout).
  tw::loudness::Figures Loudness(bool loops) const {
    std::vector<float> stereo(Frames() * 2);
    for (size_t f = 0; f < Frames(); ++f)
      for (int c = 0; c < 2; ++c) stereo[2 * f + c] = At(f, std::min(c, channels - 1)) / 32768.0f;
    return tw::loudness::Measure(stereo, loops, unsigned(rate));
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
  // A loop of pulses (an engine's firings) steps in level all through;
  // the seam may step as much as the loop does elsewhere, and no more.
  double stepElsewhere = 0;
  for (size_t at = edge; at + edge <= n; at += pcm.rate / 100)
    stepElsewhere = std::max(stepElsewhere, std::abs(pcm.RmsDb(at - edge, edge) - pcm.RmsDb(at, edge)));
  EXPECT_NEAR(head, tail, std::max(rmsToleranceDb, stepElsewhere + 1.0)) << name << " jumps in level at the loop point";
}

const LevelTable& Levels();

bool IsMusic(const SoundRow& row) { return row.file.size() > 4 && row.file.substr(row.file.size() - 4) == ".mp3"; }

// Durations come from the table: quick shots, longer crowd and victory
// sounds, loops of a few seconds, and the fuse beep that must outlast the
// 2.5 s fuse.
TEST_F(SoundFiles, EffectsDecodeAtTheCommonLevelAndSoundAtOnce) {
  for (const SoundRow& e : Levels().sounds) {
    if (IsMusic(e)) continue;
    SCOPED_TRACE(e.file);
    Pcm pcm;
    ASSERT_TRUE(Decode(PathOf(e.file), pcm)) << Mix_GetError();
    EXPECT_GE(pcm.Seconds(), e.minSeconds);
    EXPECT_LE(pcm.Seconds(), e.maxSeconds);
    // Heard the moment it is played: something within the first 10 ms.
    EXPECT_GT(pcm.RmsDb(0, pcm.rate / 100), -60);
    if (Levels().classes.at(e.cls).loops) ExpectSeamless(pcm, e.file, 3.0);
  }
}

// The jukebox tracks loop without a gap; the ending tune plays once.
TEST_F(SoundFiles, MusicLastsItsTimeAndTheJukeboxLoopsWithoutAGap) {
  int tunes = 0;
  for (const SoundRow& m : Levels().sounds) {
    if (!IsMusic(m)) continue;
    SCOPED_TRACE(m.file);
    ++tunes;
    Mix_Music* music = Mix_LoadMUS(PathOf(m.file).c_str());
    ASSERT_NE(music, nullptr) << Mix_GetError();
    EXPECT_EQ(Mix_GetMusicType(music), MUS_MP3);
    const double seconds = Mix_MusicDuration(music);
    Mix_FreeMusic(music);
    EXPECT_GE(seconds, m.minSeconds);
    EXPECT_LE(seconds, m.maxSeconds);
    if (!Levels().classes.at(m.cls).loops) continue;

    Pcm pcm;
    ASSERT_TRUE(Decode(PathOf(m.file), pcm)) << Mix_GetError();
    EXPECT_NEAR(pcm.Seconds(), seconds, 0.05);
    // Music notes start and stop at the loop point, so allow more change in
    // level there than for the steady effect loops.
    ExpectSeamless(pcm, m.file, 12.0);
  }
  EXPECT_GT(tunes, 0) << "no music in the table";
}

// Every file's loudness, measured once, as the player hears it: the class's
// play volume is added to the figures.
struct Heard {
  std::string cls;
  LevelClass level;
  tw::loudness::Figures file;  // the file as it is
  double moment = 0;           // loudest 400 ms, at play volume
  double highPass = 0;         // loudest 400 ms through the 150 Hz high-pass, at play volume
  double integrated = 0;       // at play volume
};

const LevelTable& Levels() {
  static LevelTable table;
  static std::string error;
  static const bool ok = ReadLevels(g_levelsPath, table, error);
  EXPECT_TRUE(ok) << error;
  return table;
}

const std::map<std::string, Heard>& MeasureAll() {
  static std::map<std::string, Heard> heard;
  if (!heard.empty()) return heard;
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
  for (const SoundRow& row : Levels().sounds) {
    const std::string& file = row.file;
    std::string wavPath = g_musicDir;
    wavPath.append("/").append(file);
    Mix_Chunk* chunk = Mix_LoadWAV(wavPath.c_str());
    EXPECT_NE(chunk, nullptr) << file << ": " << Mix_GetError();
    if (!chunk) continue;
    Pcm pcm;
    Uint16 format = 0;
    Mix_QuerySpec(&pcm.rate, &format, &pcm.channels);
    const auto* data = reinterpret_cast<const int16_t*>(chunk->abuf);
    pcm.samples.assign(data, data + chunk->alen / sizeof(int16_t));
    Mix_FreeChunk(chunk);
    Heard h;
    h.cls = row.cls;
    h.level = Levels().classes.at(row.cls);
    h.file = pcm.Loudness(h.level.loops);
    h.moment = h.file.momentaryMax + h.level.playDb;
    h.highPass = h.file.highPassMax + h.level.playDb;
    h.integrated = h.file.integrated + h.level.playDb;
    heard[file] = h;
  }
  return heard;
}

TEST(LevelTable, RefusesLinesItCannotRead) {
  const std::string dir = ::testing::TempDir();
  const char* const bad[] = {
      "class shot M -14 100\n",                                  // no kind
      "class shot X -14 100 once\n",                             // no such measure
      "class shot M -14 0 once\n",                               // played at no volume
      "class shot M -14 100 once\nsound a.wav shoot 0.1 1 -\n",  // a class that is not there
      "class shot M -14 100 once\nsound a.wav shot 0.1\n",       // no longest time nor handle
      "class shot M -14 100 once\nsound a.wav shot 2 1 -\n",     // shorter at most than at least
      "clas shot M -14 100 once\n",                              // a word it does not know
      "tolerance 1.0\nceiling -1\n",                             // no sounds at all
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    const std::string path = dir + "/tidewake_levels.txt";
    std::ofstream(path) << text;
    LevelTable table;
    std::string error;
    EXPECT_FALSE(ReadLevels(path, table, error));
    EXPECT_FALSE(error.empty());
  }
  LevelTable table;
  std::string error;
  EXPECT_FALSE(ReadLevels(dir + "/tidewake_no_such_table.txt", table, error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST_F(SoundFiles, EveryFileSitsInItsClassRange) {
  const LevelTable& table = Levels();
  ASSERT_EQ(MeasureAll().size(), table.sounds.size());
  for (const auto& [file, h] : MeasureAll()) {
    SCOPED_TRACE(file + " (" + h.cls + ")");
    const double level = h.level.measure == 'I' ? h.file.integrated : h.file.momentaryMax;
    EXPECT_NEAR(level, h.level.target, table.tolerance);
    EXPECT_LE(h.file.truePeak, table.ceiling) << "true peak over the ceiling";
    // Not a dull thud on laptop speakers: most of its loudness is above 150 Hz.
    EXPECT_GT(h.file.highPassMax, h.file.momentaryMax - 5.0) << "the sound is mostly bass";
  }
}

// The mix the player hears, on headphones (full range) and on laptop speakers
// (through the 150 Hz high-pass), with the loops and the music at their play
// volumes.
TEST_F(SoundFiles, MixHoldsOnHeadphonesAndThroughLaptopSpeakers) {
  const auto& heard = MeasureAll();
  ASSERT_EQ(heard.count("boom.wav"), 1u);
  ASSERT_EQ(heard.count("bomb_beep.wav"), 1u);
  const Heard& boom = heard.at("boom.wav");

  double musicIntegrated = -200, musicHighPass = -200;
  for (const auto& [file, h] : heard)
    if (h.cls == "jukebox") {
      musicIntegrated = std::max(musicIntegrated, h.integrated);
      musicHighPass = std::max(musicHighPass, h.highPass);
    }
  ASSERT_GT(musicIntegrated, -200) << "no jukebox track in the table";

  for (const auto& [file, h] : heard) {
    SCOPED_TRACE(file);
    if (file != "boom.wav") {
      // The blast is the loudest moment of the game, on any speakers.
      EXPECT_GT(boom.moment, h.moment + 1.0);
      EXPECT_GT(boom.highPass, h.highPass + 1.0);
    }
    if (!h.level.loops) {
      // Every effect stands out of the music, on any speakers.
      if (h.cls != "jukebox" && h.cls != "ending") {
        EXPECT_GT(h.moment, musicIntegrated + 4.0);
        EXPECT_GT(h.highPass, musicHighPass);
      }
    } else if (h.cls != "jukebox") {
      // The sea and engine loops sit under the music, yet are still heard
      // on laptop speakers.
      EXPECT_LT(h.integrated, musicIntegrated - 2.0);
      EXPECT_LT(h.highPass, musicHighPass);
      EXPECT_GT(h.highPass, musicHighPass - 13.0);
    }
  }
  // The blast towers over the fuse beeps that announce it.
  EXPECT_GT(boom.moment, heard.at("bomb_beep.wav").moment + 6.0);
  EXPECT_GT(boom.highPass, heard.at("bomb_beep.wav").highPass + 6.0);
}

// Broken files must fail to load (or load short) and never bring the game down.
TEST_F(SoundFiles, CorruptOrTruncatedFilesAreRefusedWithoutCrashing) {
  std::ifstream in(PathOf("harp_fire.wav"), std::ios::binary);
  ASSERT_TRUE(in);
  const std::string wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(wav.size(), 1000u);

  const std::string dir = ::testing::TempDir();
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::string path = dir + "/tidewake_" + name;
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
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s MUSIC_DIR LEVELS_TABLE\n", argv[0]);
    return 2;
  }
  g_musicDir = argv[1];
  g_levelsPath = argv[2];
  return RUN_ALL_TESTS();
}
