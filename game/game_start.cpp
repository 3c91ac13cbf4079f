// Program start, a new game, a restart and quitting.
#include "game/game.h"

namespace tw {

bool Game::ProgramStart() {
  EventScope event(*this);
  if (!services_.sound.Init()) {
    ShowSoundError("Can't initialize digital sound system");
    return false;
  }
  LoadSoundBank();
  ShowWindow(WindowId::splash, false);
  return true;
}

void Game::ShowSoundError(const std::string& text) {
  ShowMessage(text + "\r\n(error code: " + std::to_string(services_.sound.ErrorCode()) + ")", "Error", false,
              MsgAction::SoundError);
}

void Game::NewGame() {
  Window& splash = ui[WindowId::splash];
  HideWindow(WindowId::splash);
  // From the very first title screen the lower row of buttons is cut off
  // for the rest of the run.
  if (TagNumber(splash.tag) == 0) splash.height = 270;
  Window& form1 = ui[WindowId::Form1];
  form1["wd1"].visible = false;
  form1["wd2"].visible = false;
  for (int i = 0; i < 3; ++i) form1["track(" + std::to_string(i) + ")"].border = false;
  ResetGame();
  ShowWindow(WindowId::Form1, false);
  StartTrip();
}

void Game::Restart() {
  if (SfxOn()) {
    StopSound(s.sounds.sndBombBeep);
    StopSound(s.sounds.sndEngine);
    StopSound(s.sounds.sndEngineMoving);
  }
  Window& form1 = ui[WindowId::Form1];
  form1["wd1"].visible = false;
  form1["wd2"].visible = false;
  ResetGame();
  s.cashMessageTime = 0;
  StartTrip();
}

// What a new game starts from: no money, no catches, no items (the prices stay).
void Game::ResetGame() {
  s.money = 0;
  s.totalFish = 0;
  s.totalStuff = 0;
  s.tripEarnings = 0;
  s.tripNumber = 0;
  for (auto& item : s.inventory) item.count = 0;
  // A shock goes on from one trip into the next of the same game, but a new
  // game starts with the controls in the player's hands.
  s.shockTime = 0;
  s.shockFrame = 0;
}

void Game::QuitGame() {
  SoundOutput& sound = services_.sound;
  sound.Stop();
  sound.StreamFree(s.musicStream);
  sound.Free();
  s.loopActive = false;
  s.sequence = Sequence::None;
  quitRequested_ = true;
}

}  // namespace tw
