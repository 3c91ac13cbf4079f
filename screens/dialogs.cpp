// The options and about dialogs.
#include "game/game.h"

namespace tw {

// DEFAULTS sets the four boxes back to the values the layout starts them with (anti-alias off, the
// other three on) and leaves the dialog open.
void Game::ClickOpts(const std::string& control) {
  Window& opts = ui[WindowId::opts];
  if (control == "Command1") {  // DEFAULTS
    opts["talk_on"].checked = 1;
    opts["aa_on"].checked = 0;
    opts["mus_on"].checked = 1;
    opts["sfx_on"].checked = 1;
  } else if (control == "Command2") {  // OK
    // Resumes play and the clock, unless the player had paused before opening the dialog.
    ResumeAfterDialog();
    HideWindow(WindowId::opts);
  }
}

void Game::ClickAbout(const std::string& control) {
  if (control == "Command1") {
    ResumeAfterDialog();
    HideWindow(WindowId::about);
  }
}

}  // namespace tw
