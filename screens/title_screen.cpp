// The title screen, which is also the screen between trips. Its Tag holds
// the mode: "0" title, "1" trip won, "3" game over, "4" game beaten.
#include "game/game.h"

namespace tw {

// The mode comes from the Tag. Any mode other than 0, 1, 3 or 4 leaves the window as it is.
void Game::ActivateSplash() {
  Window& splash = ui[WindowId::splash];
  switch (TagNumber(splash.tag)) {
    case 0:
      splash["cmdnew"].caption = "NEW GAME";
      splash["cmdquit"].caption = "QUIT";
      break;
    // A won trip renames both buttons. ClickSplash then sends cmdnew to the shop and cmdquit to a
    // new trip.
    case 1:
      PlaySound(s.sounds.sndApplause);
      splash["cmdnew"].caption = "GO SHOPPING";
      splash["cmdquit"].caption = "GO FISHING";
      splash["Picture1"].picture = "welldone";
      break;
    case 3:
      PlaySound(s.sounds.sndBoo);
      splash["cmdnew"].caption = "PLAY AGAIN";
      splash["cmdquit"].caption = "QUIT";
      splash["Picture1"].picture = "gameover";
      break;
    // A beaten game offers no buttons: both are hidden and Label1 is shown in their place.
    case 4:
      splash["cmdnew"].caption = "PLAY AGAIN";
      splash["cmdquit"].caption = "QUIT";
      splash["cmdnew"].visible = false;
      splash["cmdquit"].visible = false;
      splash["Label1"].visible = true;
      splash["Picture1"].picture = "endpic";
      PlayEnding();
      break;
    default: break;
  }
}

// The applause and boo that ActivateSplash may have started are stopped only when sound effects
// are on.
void Game::DeactivateSplash() {
  if (SfxOn()) {
    StopSound(s.sounds.sndApplause);
    StopSound(s.sounds.sndBoo);
  }
}

void Game::ClickSplash(const std::string& control) {
  Window& splash = ui[WindowId::splash];
  const int mode = TagNumber(splash.tag);
  if (control == "cmdnew") {
    // In mode 1 the splash and game windows are hidden and the shop opens non-modal. In every
    // other mode the same button starts a new game.
    if (mode == 1) {
      HideWindow(WindowId::splash);
      HideWindow(WindowId::Form1);
      ShowWindow(WindowId::Form2, false);
    } else {
      NewGame();
    }
  } else if (control == "cmdquit") {
    if (mode == 1) {
      HideWindow(WindowId::splash);
      ShowWindow(WindowId::Form1, false);
      StartTrip();
    } else {
      QuitGame();
    }
  } else if (control == "Command1") {
    // No game is paused behind the title screen, so the flag is cleared. The dialog's OK then
    // takes the ResumeAfterDialog path that clears paused and releases the clock.
    s.dialogOverPause = false;
    ShowWindow(WindowId::opts, true);
  } else if (control == "Command2") {
    s.dialogOverPause = false;
    ShowWindow(WindowId::about, true);
  }
}

}  // namespace tw
