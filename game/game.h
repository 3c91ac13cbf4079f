// The game: its state, the windows' model and every procedure, named as the
// game's design names them. The platform comes in through the services; a
// host (the real program or the harness) calls the event handlers and `Pump`.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

#include "audio/sound_output.h"
#include "game/game_state.h"
#include "game/test_jumps.h"
#include "platform/services.h"
#include "render/surfaces.h"
#include "screens/windows.h"

namespace tw {

// A game is this many trips; winning the last one is the ending.
inline constexpr int kTripsInGame = 20;

struct Services {
  TickSource& tick;
  KeyState& keys;
  Random& random;
  SoundOutput& sound;
  Surfaces& surfaces;
  std::string programFolder;  // the folder that holds `music`
};

enum class Answer { Yes, No, Ok };

// Whether a click can reach a control, and if not, why: the real window
// delivers no click to a hidden or disabled control, to one cut off below a
// window's edge, or to a window behind a modal one.
enum class Reach { Reached, Unknown, Frozen, WindowHidden, BehindModal, Hidden, Disabled, Outside };
const char* ReachName(Reach r);

class Game {
 public:
  explicit Game(const Services& services);

  GameState s;
  Ui ui;

  // ----- what a host calls -----
  // Program start: the title screen's load step. False when the sound
  // output could not start (the error box is then shown; answering it quits).
  bool ProgramStart();
  // One pass of the host's loop: whatever is due now (a wait that has run
  // out, a frame of the frame loop). True when a frame ran.
  bool Pump();
  // Milliseconds until something is due, or -1 when only an event can wake
  // the game. Hosts sleep this long (a timer), never spin.
  int NextWakeDelay();
  // Events. They return false when the event does not reach the game (hidden
  // or disabled control, a window behind a modal one, a frozen window).
  bool Click(const std::string& window, const std::string& control);
  Reach ReachOf(const std::string& window, const std::string& control) const;
  bool SetCheck(const std::string& window, const std::string& control, int value);
  bool Hover(const std::string& window, const std::string& control);
  bool KeyPress(char key);
  bool AnswerMessage(Answer answer);
  // The close box of a window (the real program also sends Escape here for
  // dialogs): the main windows end the program, a dialog takes its one way
  // out (OK, CANCEL, or No to a question). False when nothing happened.
  bool CloseWindow(WindowId id);
  bool QuitRequested() const { return quitRequested_; }
  // Why a close box did nothing: the window is not shown, is behind a modal
  // one, or has no way out open now.
  const char* CloseRefusal(WindowId id) const;
  // Whether the window is shown but behind a modal one, where neither the
  // mouse nor its close box reaches it.
  bool BehindModal(const std::string& window) const;
  void TakeJump(TestJump jump);
  // Whether a trip is being played: the game window in front with its frame
  // loop running, not paused, nothing timed holding it. The trip's keys count
  // only from a press made while this holds (platform/play_keys.h).
  bool InPlay() const;
  bool FrameLoopActive() const { return s.loopActive; }
  uint64_t FramesRun() const { return framesRun_; }
  Sequence RunningSequence() const { return s.sequence; }

  // ----- game flow -----
  void NewGame();
  void Restart();
  void ResetGame();
  void QuitGame();
  void StartTrip();
  void RunFrameLoop();
  void RunFrame();
  void UpdateTripClock();
  void PayLandedCatches();
  void EndTrip();
  void PlayEnding();
  void WaitBusy(uint32_t ms);
  void WaitPumping(uint32_t ms);

  // ----- screens -----
  void ActivateSplash();
  void DeactivateSplash();
  void ActivateForm1();
  void DeactivateForm1();
  void ActivateForm2();
  void LoadForm2();
  void ShowSoundError(const std::string& text);

  // ----- shop -----
  void InitItemCatalogue();
  void DeriveItemValues();
  void RefreshItemList();

  // ----- audio -----
  void LoadSoundBank();
  void JukeboxClick(int track);
  void PlaySound(uint32_t sample);  // only while sound effects are on
  void StopSound(uint32_t sample) { services_.sound.SampleStop(sample); }
  void StartMusic(const std::string& file, bool loop);
  bool SfxOn() const;
  bool MusOn() const;
  bool TalkOn() const;
  bool AaOn() const;

  // ----- boat and harpoon -----
  void HandleInput();
  void BobBoat();
  void TurnHarpoon(int direction);
  void MoveHarpoon();
  void UpdateRope();
  void UpdateDepthCharge();
  void UpdateBubbles();
  void EmptyBubbles();

  // ----- sea life -----
  void BuildSeaTables();
  void BuildSeabedKinds();
  void SetGlintStart(SeabedItem& item);
  void NextGlint(SeabedItem& item);
  void SpawnFish(int slot, int species);
  void PlaceSeabedItems();
  void UpdateSeaLife();
  void UpdateSeabedItems();
  void CheckHarpoonHits();
  bool HarpoonTouchesFish(int i);
  bool HarpoonTouchesSeabedItem(int j);
  bool HarpoonTouchesClam();
  void AnimateClam();
  void FishTalk();
  void VaderDollReward();

  // ----- drawing -----
  void LoadForm1();
  void RenderFrame();
  void DrawCatchMessage();
  void DrawFishTalk();
  void DrawTripBanner();

  Surfaces& surfaces() { return services_.surfaces; }
  uint32_t Now() { return services_.tick.Now(); }
  double Rnd() { return services_.random.Rnd(); }

 private:
  void BuildWindowLayouts();
  // Activation reaches the windows the way a windowing toolkit delivers it:
  // once the event that showed or hid windows has been handled, and only to
  // the window then in front. Every event the host delivers holds one of
  // these for as long as the game handles it.
  class EventScope {
   public:
    explicit EventScope(Game& game) : game_(game) { ++game_.eventDepth_; }
    ~EventScope();
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

   private:
    Game& game_;
  };
  // Runs the deactivation and activation handlers until the front window
  // stays the one that was last activated.
  void UpdateActivation();
  void ShowWindow(WindowId id, bool modal);
  void HideWindow(WindowId id);
  void ShowMessage(const std::string& text, const std::string& title, bool yesNo, MsgAction action);
  void ClickSplash(const std::string& control);
  void ClickForm1(const std::string& control);
  void ClickForm2(const std::string& control);
  void ClickForm3(const std::string& control);
  void ClickOpts(const std::string& control);
  void ClickAbout(const std::string& control);
  void StepSequence();
  // A pause stops the trip clock part-way through its second; play goes on
  // from the same point in that second, not from a fresh one.
  void HoldClock();
  void ReleaseClock();
  void ResumeAfterDialog();
  bool Frozen() const { return s.sequence == Sequence::VictoryFreeze; }
  std::string MusicPath(const std::string& file) const;

  // The play state is all in `s`; what is left here belongs to the host's
  // side: whether the program is ending, a count for reports, and how deep
  // in event handling the game is now.
  Services services_;
  bool quitRequested_ = false;
  uint64_t framesRun_ = 0;
  int eventDepth_ = 0;
};

// Sine and cosine of an angle in degrees, single precision, with the
// game's own value of pi.
float SinDeg(float angle);
float CosDeg(float angle);

// A computed value stored into one of the game's 16-bit integers: rounded to
// nearest with halves to even, and wrapped rather than failing when huge.
int16_t ToInteger(double v);
int32_t ToLong(double v);
// Int(): the floor.
int32_t Floor(double v);
// Sgn(): -1, 0 or 1.
inline float Sgn(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

}  // namespace tw
