// The harpoon's tip against the creatures, the seabed and the clam. The
// tests are pixel-exact: the tip must lie inside the cell and over a pixel
// of the picture that is not the key colour.
#include "game/game.h"
#include "sea/seabed.h"

namespace tw {

namespace {

// A pixel counts as solid unless it holds -1 or the key colour; on either of those the tip passes
// through.
bool Opaque(int32_t pixel) { return pixel != -1 && pixel != kMagenta; }

// True only for a catalogue kind flagged junk. A name with no row, such as a creature's, makes
// FindSeabedKind return null, so the result is false.
bool IsJunk(const std::string& name) {
  const SeabedKindRow* kind = FindSeabedKind(name);
  return kind && kind->junk;
}

}  // namespace

// The tip must lie strictly inside the cell, so a tip exactly on an edge misses. It is then moved
// into the sheet by the cell's column and row. For example, with a 64-wide cell in column 2, a
// fish at x 100 and the tip at 130 reads sheet column 30 + 128 = 158. Each sheet has two surfaces,
// one for each facing.
bool Game::HarpoonTouchesFish(int i) {
  const Fish& f = s.fishPool[static_cast<size_t>(i)];
  if (s.harpoonState != HarpoonState::Descending || f.name.empty() || f.landed) return false;
  const int cw = s.cellWidth[f.sheet], ch = s.cellHeight[f.sheet];
  if (!(f.x < s.tipX && s.tipX < f.x + cw && f.y < s.tipY && s.tipY < f.y + ch)) return false;
  // Always the first swim frame, whatever frame is on screen.
  const Surface& sheet = surfaces().sprites[static_cast<size_t>(f.sheet * 2 + f.facingLeft)];
  return Opaque(PixelAt(sheet, ToLong(s.tipX - f.x + f.cellCol * cw), ToLong(s.tipY - f.y + f.cellRow * ch)));
}

bool Game::HarpoonTouchesSeabedItem(int j) {
  const SeabedItem& item = s.seabedItems[static_cast<size_t>(j)];
  if (s.harpoonState != HarpoonState::Descending || item.name.empty() || item.landed) return false;
  // With the Debris Avoider owned, the harpoon passes through junk as if nothing were there.
  if (IsJunk(item.name) && s.Count(kDebrisAvoider) == 1) return false;
  const int cw = s.cellWidth[item.sheet], ch = s.cellHeight[item.sheet];
  if (!(item.x < s.tipX && s.tipX < item.x + cw && item.y < s.tipY && s.tipY < item.y + ch)) return false;
  return Opaque(PixelAt(surfaces().sprites[0], ToLong(s.tipX - item.x + item.cellCol * cw),
                        ToLong(s.tipY - item.y + item.cellRow * ch)));
}

bool Game::HarpoonTouchesClam() {
  if (s.harpoonState != HarpoonState::Descending) return false;
  // The clam fills a fixed 96 by 96 box from y 416 to 512. Its frames sit side by side in one
  // strip, so frame 3 with the tip 10 pixels in reads column 298.
  if (!(s.clamX < s.tipX && s.tipX < s.clamX + 96 && 416 < s.tipY && s.tipY < 512)) return false;
  return Opaque(PixelAt(surfaces().sh, ToLong(s.tipX - s.clamX + s.clamFrame * 96), ToLong(s.tipY - 416)));
}

// Creatures are tested first, in pool order. An electric one sends the harpoon up with a shock of
// 75 and ends the check at once. The big shark, or an armoured creature without the meteoric
// harpoon, sends it up with a knock and stops the loop. Any other creature is hooked.
void Game::CheckHarpoonHits() {
  bool onHarpoon = false;
  for (size_t i = 0; i < s.fishPool.size(); ++i) {
    Fish& f = s.fishPool[i];
    const bool touched = !f.name.empty() && HarpoonTouchesFish(static_cast<int>(i));
    if (touched && f.electric) {
      s.harpoonState = HarpoonState::Ascending;
      s.shockTime = 75;
      return;
    }
    // After this break the harpoon is ascending, so every seabed and clam test below returns
    // false.
    if (touched && (f.name == "Big shark" || (f.armoured && s.Count(kMeteorHarpoon) == 0))) {
      PlaySound(s.sounds.sndBoing);
      s.harpoonState = HarpoonState::Ascending;
      break;
    }
    // While the Lucky Charm is owned, a dolphin is never hooked.
    if (touched && !f.hooked && !(f.name == "Dolphin" && s.Count(kLuckyCharm) == 1)) f.hooked = true;
    // Creatures hooked on earlier frames count too. hookSoundDone limits each creature's hit sound
    // to one play.
    if (!f.name.empty() && f.hooked) {
      onHarpoon = true;
      if (SfxOn() && !f.hookSoundDone) {
        f.hookSoundDone = true;
        services_.sound.SamplePlay(s.sounds.sndHit);
      }
    }
  }
  if (onHarpoon) return;
  // While a creature hangs on the harpoon the seabed and the clam are not tested.
  SeabedItem& pearl = s.seabedItems[0];
  // The pearl is always in slot 0 and is caught only while clamFrame is above 5.
  if (!pearl.name.empty() && HarpoonTouchesSeabedItem(0) && s.clamFrame > 5) {
    s.harpoonState = HarpoonState::Ascending;
    pearl.hooked = true;
    if (SfxOn() && !pearl.hookSoundDone) {
      pearl.hookSoundDone = true;
      services_.sound.SamplePlay(s.sounds.sndHarp);
    }
    return;
  }
  // The first other item touched is hooked and the check ends there, so one pass takes at most one
  // item.
  for (size_t j = 1; j < s.seabedItems.size(); ++j) {
    SeabedItem& item = s.seabedItems[j];
    if (item.name.empty() || !HarpoonTouchesSeabedItem(static_cast<int>(j))) continue;
    s.harpoonState = HarpoonState::Ascending;
    item.hooked = true;
    if (SfxOn() && !item.hookSoundDone) {
      item.hookSoundDone = true;
      const uint32_t sound = IsJunk(item.name)        ? s.sounds.sndHitSimple
                             : IsVaderDoll(item.name) ? s.sounds.sndEsb001
                                                      : s.sounds.sndHarp;
      services_.sound.SamplePlay(sound);
    }
    return;
  }
  if (HarpoonTouchesClam()) {
    s.harpoonState = HarpoonState::Ascending;
    PlaySound(s.sounds.sndBoing);
  }
}

}  // namespace tw
