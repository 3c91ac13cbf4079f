// Judging a finished trip, and the ending after the last one.
#include "game/game.h"
#include "shop/items.h"

namespace tw {

namespace {

// The ending's texts and the wait before each (the first comes at once).
struct EndingLine {
  // Passed to WaitPumping once the previous line is shown; the first entry's wait is never used,
  // because step 0 runs at once.
  uint32_t waitBefore;
  const char* text;
};
constexpr EndingLine kEnding[] = {
    {0, "Congratulations! You have beaten the game!"},
    {3000,
     "After becoming a famous fisherman, you decide to retire to a small coastal village and write fishing books."},
    {5000,
     "Soon, your fame and glory attracts a lot of beautiful women, who regard you as an object of lust and desire."},
    {5000, "You are swarmed by a horde of spectacular ladies and live happily ever after!"},
    {4000, "Final money: "},
    {3300, "Total fish caught: "},
    {3300, "Total stuff caught from the depths: "},
    {3300, "Thank you for playing!"},
    {3000, nullptr},  // the buttons come back
};
// Nine steps; StepSequence ends the sequence once sequenceStep reaches this count.
constexpr int kEndingSteps = static_cast<int>(std::size(kEnding));

}  // namespace

void Game::EndTrip() {
  s.tripEndedInFrame = true;
  s.loopActive = false;
  Window& splash = ui[WindowId::splash];
  // The final winning trip does not add its earnings here: the VictoryFreeze branch of
  // StepSequence adds them after the wait, so they are counted once on either path.
  if (s.tripNumber == kTripsInGame && s.tripEarnings >= s.tripTarget) {
    Window& form1 = ui[WindowId::Form1];
    form1["wd1"].visible = true;
    form1["wd2"].visible = true;
    if (MusOn()) {
      services_.sound.ChannelStop(s.musicStream);
      services_.sound.StreamFree(s.musicStream);
    }
    PlaySound(s.sounds.sndFanfare);
    // The window stands still with the words on show; the rest follows
    // when the wait is over.
    s.sequence = Sequence::VictoryFreeze;
    WaitBusy(4766);
    return;
  }
  // A met target pays the earnings and zeroes the one-trip items (splash tag "1"); a missed one
  // leaves money and inventory as they are (tag "3").
  if (s.tripEarnings >= s.tripTarget) {
    s.money += s.tripEarnings;
    for (int item = 0; item < kItemCount; ++item)
      if (IsOneTripItem(item)) s.inventory[static_cast<size_t>(item)].count = 0;
    splash.tag = "1";
  } else {
    splash.tag = "3";
  }
  ShowWindow(WindowId::splash, true);
}

void Game::PlayEnding() {
  if (MusOn()) StartMusic("end.mp3", false);
  s.sequence = Sequence::Ending;
  s.sequenceStep = 0;
  StepSequence();
}

void Game::StepSequence() {
  // Waits until sequenceWait has passed since waitStartTick, except for the ending's first step,
  // which PlayEnding calls directly so the opening line shows at once whatever wait is left over.
  if (Elapsed(Now(), s.waitStartTick) < s.sequenceWait && !(s.sequence == Sequence::Ending && s.sequenceStep == 0))
    return;
  if (s.sequence == Sequence::VictoryFreeze) {
    s.sequence = Sequence::None;
    s.money += s.tripEarnings;
    HideWindow(WindowId::Form1);
    ui[WindowId::splash].tag = "4";
    ShowWindow(WindowId::splash, true);
    return;
  }
  if (s.sequence != Sequence::Ending) return;
  Window& splash = ui[WindowId::splash];
  const EndingLine& line = kEnding[s.sequenceStep];
  if (line.text) {
    std::string text = line.text;
    // Steps 4, 5 and 6 are the entries that end in "money", "fish" and "stuff", so reordering
    // kEnding means changing these indexes too.
    if (s.sequenceStep == 4) text += std::to_string(s.money);
    if (s.sequenceStep == 5) text += std::to_string(s.totalFish);
    if (s.sequenceStep == 6) text += std::to_string(s.totalStuff);
    splash["Label1"].caption = text;
  } else {
    splash["Label1"].visible = false;
    splash["cmdnew"].visible = true;
    splash["cmdquit"].visible = true;
  }
  ++s.sequenceStep;
  // After step 8 nothing more is waited for; otherwise the next entry's wait is started.
  if (s.sequenceStep >= kEndingSteps) {
    s.sequence = Sequence::None;
    return;
  }
  WaitPumping(kEnding[s.sequenceStep].waitBefore);
}

}  // namespace tw
