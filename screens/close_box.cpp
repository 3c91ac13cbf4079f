// The close box (and Escape) of every window: each window's one way out.
#include "game/game.h"

namespace tw {

bool Game::CloseWindow(WindowId id) {
  EventScope event(*this);
  if (quitRequested_) return false;
  const Window& w = ui[id];
  // A window behind a modal one gets no close from the window system.
  if (!w.visible || !ui.Reachable(id)) return false;
  switch (id) {
    case WindowId::splash:
    case WindowId::Form1:
    case WindowId::Form2:
      // The main windows: closing one ends the program, as QUIT does. This
      // holds even in the moment a won trip is frozen on screen, so the
      // player can always leave.
      QuitGame();
      return true;
    case WindowId::Form3: return Click(w.name, "Command2");  // CANCEL
    case WindowId::opts: return Click(w.name, "Command2");   // OK
    case WindowId::about: return Click(w.name, "Command1");  // OK
    case WindowId::msgbox:
      // A question is answered No; a notice is acknowledged.
      return AnswerMessage(w.Find("no")->visible ? Answer::No : Answer::Ok);
  }
  return false;
}

const char* Game::CloseRefusal(WindowId id) const {
  const Window& w = ui[id];
  if (!w.visible) return "the window is not shown";
  if (!ui.Reachable(id)) return ReachName(Reach::BehindModal);
  return "the window's way out is not open now";
}

bool Game::BehindModal(const std::string& window) const {
  const Window* w = ui.Find(window);
  return w && w->visible && !ui.Reachable(static_cast<WindowId>(w - &ui[WindowId::splash]));
}

}  // namespace tw
