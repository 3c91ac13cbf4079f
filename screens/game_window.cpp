// The game window's buttons, the pause key and its close box.
#include <algorithm>

#include "game/game.h"

namespace tw {

void Game::ClickForm1(const std::string& control) {
  if (control == "Command1" || control == "Command2") {
    // OPTIONS and HELP hold the game while their dialog is open; its OK
    // button lets it go on, unless the player had paused it before: then it
    // comes back still paused, as the screen says, and one P resumes it.
    s.dialogOverPause = s.paused;
    s.paused = true;
    HoldClock();
    ShowWindow(control == "Command1" ? WindowId::opts : WindowId::about, true);
  } else if (control == "Command4" || control == "Command3") {
    // The question holds the game as long as it is open, the clock's second
    // as a pause holds it: answered No, play goes on from where it stood.
    HoldClock();
    if (control == "Command4")
      ShowMessage("Do you want to restart the game?", "Restart game", true, MsgAction::Restart);
    else
      ShowMessage("Do you want to quit?", "QUIT GAME", true, MsgAction::Quit);
  } else if (control.rfind("track(", 0) == 0) {
    JukeboxClick(TagNumber(control.substr(6)));
  }
}

bool Game::KeyPress(char key) {
  EventScope event(*this);
  if (Frozen() || !ui.Reachable(WindowId::Form1)) return false;
  if (key != 'P' && key != 'p') return true;
  Window& form1 = ui[WindowId::Form1];
  if (!s.paused) {
    s.paused = true;
    form1["Label8"].visible = true;
    HoldClock();
  } else {
    s.paused = false;
    form1["Label8"].visible = false;
    ReleaseClock();
    RunFrameLoop();
  }
  return true;
}

void Game::HoldClock() {
  if (!s.clockHeld) s.clockHeld = std::min<uint32_t>(Elapsed(Now(), s.lastClockTick), 1000);
}

void Game::ReleaseClock() {
  if (!s.clockHeld) return;
  s.lastClockTick = Now() - *s.clockHeld;
  s.clockHeld.reset();
}

// The OK of either dialog.
void Game::ResumeAfterDialog() {
  if (s.dialogOverPause) {
    s.dialogOverPause = false;
    return;
  }
  s.paused = false;
  ReleaseClock();
}

}  // namespace tw
