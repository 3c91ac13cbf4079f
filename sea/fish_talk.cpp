// What the creatures say: now and then a remark in the middle of the sea,
// and a cry when they are hooked.
#include <algorithm>
#include <string>

#include "game/game.h"

namespace tw {

namespace {

// The idle remarks; FishTalk picks one uniformly from all 27.
const char* const kTalkLines[27] = {"SPAM!",
                                    "Will there be a Mac Version?",
                                    "A fine day today.",
                                    "I feel kinda lucky.",
                                    "Shopping time!",
                                    "Feels like swimming in 2D.",
                                    "Something smells fishy.",
                                    "Is that a harpoon over there?",
                                    "Attack, Uruk Hai!",
                                    "I would kill for some cheese.",
                                    "Follow Freeman!",
                                    "What can possibly go wrong?",
                                    "This place gives me the creeps.",
                                    "IT'S PEANUT BUTTER JELLY TIME!",
                                    "Shiggity Shiggity Shwa!",
                                    "Mortal Kombat!",
                                    "I want to cast Magic Missile!",
                                    "The Force is strong in this one...",
                                    "I'm almost home!",
                                    "What are the odds to get caught?",
                                    "Does anyone know where Vault 13 is?",
                                    "Smoooooke on the waaaater!",
                                    "Whoa, I just saw captain Jack Sparrow!",
                                    "I could use some cash...",
                                    "How much am I worth?",
                                    "Is there life after death?",
                                    "I'm off to play some Zanbrik!?"};

// The cries; a creature says one of these when it is hooked.
const char* const kCries[10] = {"Damn!!",           "UGH!",         "Mama mia!", "Amateur!", "Aaaargh!", "Hey you!",
                                "*I* will return!", "What the...!", "Nooooo!",   "::gulp::"};

// Yellow is listed twice, so it comes up a third of the time.
const int32_t kTalkColours[6] = {Rgb(255, 192, 0), Rgb(255, 255, 0),   Rgb(128, 255, 255),
                                 Rgb(255, 255, 0), Rgb(128, 255, 128), Rgb(255, 192, 255)};

}  // namespace

// On each call, every slot of the pool is checked once in turn: stale text is dropped, a rare idle
// remark may start, and a newly hooked creature cries. talkRoll is reused as scratch for every
// random draw.
void Game::FishTalk() {
  // Sets talkTime to 60 and records the creature's position as text at the moment it speaks. The
  // colour draw then overwrites talkRoll.
  auto say = [this](Fish& f, const char* text) {
    f.talkText = text;
    f.talkTime = 60;
    f.talkX = std::to_string(f.x);
    f.talkY = std::to_string(f.y);
    s.talkRoll = static_cast<int16_t>(std::min(Floor(Rnd() * 6), 5));
    f.talkColour = kTalkColours[s.talkRoll];
  };
  for (Fish& f : s.fishPool) {
    // Once talkTime reads 0 the old text goes, which lets the creature speak again.
    if (f.talkTime == 0) f.talkText.clear();
    // Only a creature that is swimming freely, with landTick 0, not hooked, between x 96 and 416
    // and silent can remark. The speed test passes for every left-swimming creature, because
    // SpawnFish makes their speed negative.
    if (!f.name.empty() && f.landTick == 0 && !f.hooked && f.speed <= 4 && f.x >= 96 && f.x <= 416 &&
        f.talkText.empty()) {
      // The draw gives 0 to 998, and only 0 to 3 start a remark: about 4 chances in 999 per
      // eligible call.
      s.talkRoll = static_cast<int16_t>(Floor(Rnd() * 999));
      if (s.talkRoll <= 3) {
        // The min clamps a draw that would reach 27, past the end of the table.
        s.talkRoll = static_cast<int16_t>(std::min(Floor(Rnd() * 27), 26));
        say(f, kTalkLines[s.talkRoll]);
      }
    }
    // A cry ignores talkText, so it replaces any remark in progress.
    if (!f.name.empty() && f.hooked && !f.cried) {
      s.talkRoll = static_cast<int16_t>(std::min(Floor(Rnd() * 10), 9));
      say(f, kCries[s.talkRoll]);
      f.cried = true;
    }
    // cried returns to false only while the slot is empty, so a creature cries at most once while
    // it fills the slot.
    if (f.name.empty()) f.cried = false;
  }
}

}  // namespace tw
