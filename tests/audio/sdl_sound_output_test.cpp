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
  const uint32_t sea = out.SampleLoad(MusicFolder() + "/sea.wav", true);
  const uint32_t cash = out.SampleLoad(MusicFolder() + "/cash.wav", false);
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
  EXPECT_EQ(out.SampleLoad((dir / "missing.wav").string(), false), 0u);
  const uint32_t broken = out.SampleLoad((dir / "broken.wav").string(), false);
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
      bank.push_back(out.SampleLoad(MusicFolder() + "/" + name, round == 0));
  ASSERT_EQ(bank.size(), 12u);
  for (size_t i = 0; i < bank.size(); ++i) EXPECT_EQ(bank[i], i + 1);
  out.SamplePlay(bank.back());
  EXPECT_TRUE(out.ChannelIsActive(bank.back()));
  out.SamplePlay(bank.front());
  EXPECT_TRUE(out.ChannelIsActive(bank.front()));
  out.Free();
  ASSERT_TRUE(out.Init());
  for (int i = 0; i < 8; ++i) out.SampleLoad(MusicFolder() + "/fanfare.wav", false);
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
    EXPECT_EQ(out.SampleLoad((dir / name).string(), false), 0u);
    EXPECT_EQ(out.StreamCreateFile((dir / name).string()), 0u);
  }
  EXPECT_NE(out.SampleLoad((dir / "link.wav").string(), false), 0u);  // a link to a real file is fine
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tw
