// The frame loop and the game's timed waits. Nothing here blocks: a host
// calls Pump on a timer, and each pass runs what is due.
#include "game/game.h"

namespace tw {

void Game::RunFrameLoop() {
  s.lastFrameTick = Now();
  if (s.paused) return;
  s.loopActive = true;
}

void Game::RunFrame() {
  // No catch-up: a late frame simply starts the next 25 ms.
  s.lastFrameTick = Now();
  ++framesRun_;
  s.tripEndedInFrame = false;
  if (s.inputEnabled) HandleInput();
  if (s.clockRunning) UpdateTripClock();
  // A trip that ended in this frame has handed over to the title screen;
  // nothing more of the finished trip is drawn.
  if (s.tripEndedInFrame) return;
  BobBoat();
  MoveHarpoon();
  UpdateSeaLife();
  UpdateDepthCharge();
  AnimateClam();
  PayLandedCatches();
  CheckHarpoonHits();
  UpdateRope();
  UpdateBubbles();
  FishTalk();
  RenderFrame();
}

// Both waits are a start tick and a length that the sequence's next step
// waits out. A busy wait differs only in that the windows take nothing
// meanwhile, which is the frozen sequence it is started in (Frozen()).
void Game::WaitBusy(uint32_t ms) { WaitPumping(ms); }

void Game::WaitPumping(uint32_t ms) {
  s.waitStartTick = Now();
  s.sequenceWait = ms;
}

}  // namespace tw
