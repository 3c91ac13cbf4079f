// The scenario tests' shortcuts past minutes of play.
#include "game/game.h"

namespace tw {

void Game::TakeJump(TestJump jump) {
  EventScope event(*this);
  Window& form1 = ui[WindowId::Form1];
  switch (jump) {
    // TargetMet sets earnings to exactly the target and refreshes the target label, then falls
    // through so that the clock is also cut, as ClockOut does.
    case TestJump::TargetMet:
      s.tripEarnings = s.tripTarget;
      form1["Label5"].caption = "Target : " + std::to_string(s.tripEarnings) + " / " + std::to_string(s.tripTarget);
      [[fallthrough]];
    case TestJump::ClockOut:
      // A clock already at 1 or below is left as it is.
      if (s.tripClock > 1) s.tripClock = 1;
      break;
    case TestJump::LastTrip:
      s.tripNumber = kTripsInGame;
      form1["Label3"].caption = "Trip " + std::to_string(kTripsInGame);
      break;
  }
}

}  // namespace tw
