// The giant clam: shut most of the time, it twitches open twice, opens wide,
// stays open a while and closes again, one step each time more than 50 ms
// have passed.
#include "game/game.h"

namespace tw {

void Game::AnimateClam() {
  if (Elapsed(Now(), s.clamTick) <= 50) return;
  s.clamTick = Now();
  // The rules cascade: each sees the phase as the rules before it left it.
  if (s.clamState == 0) {
    ++s.clamFrame;
    if (s.clamFrame == 4) s.clamState = 1;
  }
  if (s.clamState == 1) {
    --s.clamFrame;
    if (s.clamFrame == -1) s.clamState = 2;
  }
  if (s.clamState == 2) {
    ++s.clamFrame;
    if (s.clamFrame == 6) s.clamState = 3;
  }
  if (s.clamState == 3) {
    --s.clamFrame;
    if (s.clamFrame == -1) s.clamState = 4;
  }
  if (s.clamState == 4) {
    if (s.clamFrame < 8) ++s.clamFrame;
    if (s.clamFrame == 8) ++s.clamCount;
  }
  if (s.clamState != 5 && s.clamCount == 48) {
    s.clamCount = 0;
    s.clamState = 5;
  }
  if (s.clamState == 5) {
    if (s.clamFrame > 0) --s.clamFrame;
    if (s.clamFrame == 0) ++s.clamCount;
    if (s.clamCount == s.clamWait) {
      s.clamState = 0;
      s.clamFrame = 0;
      s.clamCount = 0;
      s.clamWait = static_cast<int16_t>(Floor(Rnd() * 250) + 150);
    }
  }
}

}  // namespace tw
