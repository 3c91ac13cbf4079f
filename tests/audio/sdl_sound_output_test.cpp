// The real sound output on SDL's silent driver: missing and broken files
// give handles that play nothing, and nothing crashes.
#include "audio/sdl_sound_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace tw {
namespace {

// Longer than any sample of ours plays.
constexpr double kLongest = 13;

std::string MusicFolder() {
  const char* folder = std::getenv("TIDEWAKE_MUSIC");
  return folder ? folder : "music";
}

class SdlSoundTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(out.Init()) << "no audio driver"; }
  SdlSoundOutput out;
};

TEST_F(SdlSoundTest, RealFilesLoadAndPlay) {
  const uint32_t sea = out.SampleLoad(MusicFolder() + "/sea.wav", true, kLongest);
  const uint32_t cash = out.SampleLoad(MusicFolder() + "/cash.wav", false, kLongest);
  ASSERT_NE(sea, 0u);
  ASSERT_NE(cash, 0u);
  out.SamplePlay(sea);
  EXPECT_TRUE(out.ChannelIsActive(sea));
  out.SamplePlay(sea);  // again: restarts, still one playback
  EXPECT_TRUE(out.ChannelIsActive(sea));
  out.SampleStop(sea);
  EXPECT_FALSE(out.ChannelIsActive(sea));
  const uint32_t music = out.StreamCreateFile(MusicFolder() + "/T1.mp3");
  ASSERT_NE(music, 0u);
  out.StreamPlay(music, true);
  out.ChannelStop(music);
  out.StreamFree(music);
  out.StreamFree(music);  // stale handle: nothing happens
  out.StreamFree(0);
}

TEST_F(SdlSoundTest, MissingOrBrokenFilesPlayNothing) {
  const auto dir = std::filesystem::temp_directory_path() / "tidewake-broken-sound";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "broken.mp3") << "ID3 this is not really an mp3 at all";
  std::ofstream(dir / "broken.wav") << "RIFF....WAVEfmt nonsense";
  EXPECT_EQ(out.SampleLoad((dir / "missing.wav").string(), false, kLongest), 0u);
  const uint32_t broken = out.SampleLoad((dir / "broken.wav").string(), false, kLongest);
  out.SamplePlay(broken);  // decoded on the loader thread: fails there, plays nothing
  EXPECT_FALSE(out.ChannelIsActive(broken));
  const uint32_t stream = out.StreamCreateFile((dir / "broken.mp3").string());
  out.StreamPlay(stream, true);
  out.ChannelStop(stream);
  out.StreamFree(stream);
  EXPECT_EQ(out.StreamCreateFile((dir / "missing.mp3").string()), 0u);
  out.SamplePlay(0);
  out.SampleStop(0);
  EXPECT_FALSE(out.ChannelIsActive(0));
  std::filesystem::remove_all(dir);
}

TEST_F(SdlSoundTest, SoundsPlayWhileTheBankIsStillDecoding) {
  // Handles come back before their files are decoded; playing one at once
  // waits for it, and a bank dropped half-decoded frees what it has.
  std::vector<uint32_t> bank;
  for (int round = 0; round < 3; ++round)
    for (const char* name : {"sea.wav", "fanfare.wav", "cash.wav", "hit.wav"})
      bank.push_back(out.SampleLoad(MusicFolder() + "/" + name, round == 0, kLongest));
  ASSERT_EQ(bank.size(), 12u);
  for (size_t i = 0; i < bank.size(); ++i) EXPECT_EQ(bank[i], i + 1);
  out.SamplePlay(bank.back());
  EXPECT_TRUE(out.ChannelIsActive(bank.back()));
  out.SamplePlay(bank.front());
  EXPECT_TRUE(out.ChannelIsActive(bank.front()));
  out.Free();
  ASSERT_TRUE(out.Init());
  for (int i = 0; i < 8; ++i) out.SampleLoad(MusicFolder() + "/fanfare.wav", false, kLongest);
  out.Free();  // the loader is stopped with most of the bank undecoded
  EXPECT_FALSE(out.ChannelIsActive(1));
}

TEST_F(SdlSoundTest, OnlyRegularFilesOfASaneSizeAreLoaded) {
  // A pipe or a link to an endless device would hold start-up for ever.
  namespace fs = std::filesystem;
  const auto dir = fs::temp_directory_path() / "tidewake-odd-sound";
  fs::remove_all(dir);
  fs::create_directories(dir / "folder.wav");
  fs::create_symlink("/dev/zero", dir / "zero.wav");
  ASSERT_EQ(mkfifo((dir / "fifo.wav").c_str(), 0600), 0);
  std::ofstream(dir / "huge.mp3").close();
  fs::resize_file(dir / "huge.mp3", 200u << 20);  // sparse: takes no room
  fs::copy_file(MusicFolder() + "/cash.wav", dir / "cash.wav");
  fs::create_symlink(dir / "cash.wav", dir / "link.wav");
  for (const char* name : {"folder.wav", "zero.wav", "fifo.wav", "huge.mp3"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(out.SampleLoad((dir / name).string(), false, kLongest), 0u);
    EXPECT_EQ(out.StreamCreateFile((dir / name).string()), 0u);
  }
  EXPECT_NE(out.SampleLoad((dir / "link.wav").string(), false, kLongest), 0u);  // a link to a real file is fine
  fs::remove_all(dir);
}

// A WAV file of `seconds` of silence (sparse: it takes no room) whose header
// says it holds `declared` seconds.
void WriteWav(const std::filesystem::path& path, uint32_t rate, uint16_t channels, uint16_t bits, double declared,
              double seconds) {
  const auto bytes = [&](double s) { return static_cast<uint32_t>(s * rate * channels * bits / 8); };
  const uint32_t data = bytes(declared);
  const uint16_t block = static_cast<uint16_t>(channels * bits / 8);
  std::string head = "RIFF....WAVEfmt ";
  auto put = [&head](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) head += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(16, 4);
  put(bits == 32 ? 3 : 1, 2);  // 32 bits are floats, the rest whole numbers
  put(channels, 2);
  put(rate, 4);
  put(rate * block, 4);
  put(block, 2);
  put(bits, 2);
  head += "data";
  put(data, 4);
  const uint32_t riff = static_cast<uint32_t>(head.size()) - 8 + data;
  for (int i = 0; i < 4; ++i) head[4 + static_cast<size_t>(i)] = static_cast<char>((riff >> (8 * i)) & 0xFF);
  std::ofstream(path, std::ios::binary) << head;
  std::filesystem::resize_file(path, head.size() + bytes(seconds));
}

TEST_F(SdlSoundTest, ASampleThatWouldPlayFarLongerThanItsLongestIsRefusedUndecoded) {
  // Each file is a sample whose longest is 6.5 s; a refused one plays
  // nothing, as a file that does not decode.
  namespace fs = std::filesystem;
  const auto dir = fs::temp_directory_path() / "tidewake-long-sound";
  fs::remove_all(dir);
  fs::create_directories(dir);
  struct Case {
    const char* name;
    uint32_t rate;
    uint16_t channels, bits;
    double declared, seconds;
    bool plays;
  };
  const Case cases[] = {
      {"twenty minutes of 8 kHz mono", 8000, 1, 8, 1200, 1200, false},
      {"eight seconds of 192 kHz stereo floats", 192000, 2, 32, 8, 8, false},
      {"six seconds of 22 kHz mono", 22050, 1, 16, 6, 6, true},
      {"a header that declares less than the file has", 8000, 1, 8, 3, 1200, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir / (std::string(c.name) + ".wav");
    WriteWav(path, c.rate, c.channels, c.bits, c.declared, c.seconds);
    const uint32_t sample = out.SampleLoad(path.string(), true, 6.5);
    ASSERT_NE(sample, 0u);  // refused on the loader thread, not here
    out.SamplePlay(sample);
    EXPECT_EQ(out.ChannelIsActive(sample), c.plays);
  }
  // Not a WAV, so nothing tells its length before decoding: refused.
  fs::copy_file(MusicFolder() + "/T1.mp3", dir / "music.wav");
  const uint32_t music = out.SampleLoad((dir / "music.wav").string(), true, 200);
  out.SamplePlay(music);
  EXPECT_FALSE(out.ChannelIsActive(music));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tw
