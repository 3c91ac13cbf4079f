// The sound of the game window, the jukebox, and the sound-effects switch.
#include <algorithm>

#include "tests/fixture.h"

namespace tw {
namespace {

// Each test starts from a new game past the banner, so the start-up sounds are already in the log.
class SoundBankTest : public GameTest {
 protected:
  void SetUp() override {
    NewGame();
    PastBanner();
  }
  // Opens the options over the game window, sets a box, and closes them.
  void SetOption(const char* box, int value) {
    game().Click("Form1", "Command1");
    game().SetCheck("opts", box, value);
    game().Click("opts", "Command2");
  }
  // track(0) streams T1.mp3 and track(2) streams T3.mp3; the border marks the one playing.
  const Control& Track(int i) { return *game().ui[WindowId::Form1].Find("track(" + std::to_string(i) + ")"); }
};

TEST_F(SoundBankTest, ANewGameStartsTheSeaAndTrackOne) {
  const auto& log = harness().sound().Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "play sea.wav"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "stream T1.mp3 loop"), log.end());
  EXPECT_TRUE(Track(0).border);
}

TEST_F(SoundBankTest, TheJukeboxSwitchesTracksButNeverRestartsTheOnePlaying) {
  // This first call drains what the new game logged, so the next call shows only what the click
  // did.
  Sounds();
  game().Click("Form1", "track(0)");
  EXPECT_TRUE(Sounds().empty());
  game().Click("Form1", "track(2)");
  // The old stream is stopped and freed before the new one starts looping.
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"stop stream", "free stream", "stream T3.mp3 loop"}));
  EXPECT_FALSE(Track(0).border);
  EXPECT_TRUE(Track(2).border);
}

TEST_F(SoundBankTest, MusicOffDisablesTheTracksAndOnAgainRestartsTrackOne) {
  // Track two is chosen first, so turning the music on again is seen to return to track one and
  // not to the last choice.
  game().Click("Form1", "track(1)");
  SetOption("mus_on", 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(Track(i).enabled);
    EXPECT_FALSE(Track(i).border);
    EXPECT_TRUE(game().ui[WindowId::Form1].Find("disabled(" + std::to_string(i) + ")")->visible);
  }
  Sounds();
  EXPECT_FALSE(game().Click("Form1", "track(2)"));  // a disabled track takes no clicks
  EXPECT_TRUE(Sounds().empty());
  SetOption("mus_on", 1);
  const auto log = Sounds();
  EXPECT_NE(std::find(log.begin(), log.end(), "stream T1.mp3 loop"), log.end());
  EXPECT_TRUE(Track(0).border);
  EXPECT_TRUE(Track(2).enabled);
}

TEST_F(SoundBankTest, WithEffectsOffNothingPlaysAndTheLoopsStop) {
  SetOption("sfx_on", 0);
  const auto log = Sounds();
  EXPECT_NE(std::find(log.begin(), log.end(), "stop sea.wav"), log.end());
  st().tripClock = 1;
  Frames(80);  // the horn's second passes
  for (const auto& line : Sounds()) EXPECT_NE(line.rfind("play ", 0), 0u) << line;
}

TEST_F(SoundBankTest, AnEngineFollowsTheBoatWhenTheWindowComesBack) {
  // Owning the outboard engine makes closing the options start an engine loop, engine.wav at speed
  // 0 and engine_moving.wav at speed 2.9.
  st().inventory[kOutboardEngine].count = 1;
  st().boatSpeed = 0;
  SetOption("talk_on", 1);
  auto log = Sounds();
  EXPECT_NE(std::find(log.begin(), log.end(), "play engine.wav"), log.end());
  st().boatSpeed = 2.9f;
  SetOption("talk_on", 1);
  log = Sounds();
  EXPECT_NE(std::find(log.begin(), log.end(), "play engine_moving.wav"), log.end());
}

}  // namespace
}  // namespace tw
