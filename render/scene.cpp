// Drawing one frame of a trip into the play field, back to front, and the
// purely visual counters that move with it (waves, engine, swim frames,
// the player's pupils).
#include "game/game.h"
#include "shop/items.h"

namespace tw {

namespace {

constexpr int kWaveW = 64;
constexpr int kWaveH = 28;
constexpr int kWaveTop = 118;
constexpr int32_t kWaveColour = 1 + 256 * 184 + 65536 * 254;

// Positions held as singles are rounded halves to even when drawn.
inline int Px(double v) { return ToLong(v); }

// The normal pictures of the player and the handle, or the electrocuted
// ones while a shock flickers.
bool ShowsNormal(const GameState& s) { return s.shockTime == 0 || (s.shockTime > 0 && s.shockFrame > 3); }

// The strip scrolls one pixel a frame; the picture swings 0..8..0 at most
// once per frame and no faster than every 100 ms.
void AdvanceWaves(Game& game) {
  GameState& s = game.s;
  s.waveScroll = static_cast<int16_t>(s.waveScroll + 1);
  if (s.waveScroll > 64) s.waveScroll = 0;
  if (s.waveFrame == 0) s.waveStep = 1;
  if (s.waveFrame == 8) s.waveStep = -1;
  if (Elapsed(game.Now(), s.waveTick) > 99) {
    s.waveTick = game.Now();
    s.waveFrame = static_cast<int16_t>(s.waveFrame + s.waveStep);
  }
}

void DrawBackWaves(Surfaces& g, const GameState& s) {
  const int sy = kWaveH * s.waveFrame;
  for (int i = -1; i <= 9; ++i)
    FastMask(g.bbuffer, kWaveW * i + s.waveScroll, kWaveTop, kWaveW, kWaveH, g.waves, 0, sy, g.wavemask, 0, sy);
}

// Only the waves in front of the hull are laid over it, half transparent.
void DrawFrontWaves(Surfaces& g, const GameState& s) {
  const int sy = kWaveH * s.waveFrame;
  for (int i = -1; i <= 9; ++i) {
    const float left = static_cast<float>(kWaveW * i);
    if (s.boatX - 128 < left && left < s.boatX + kBoatW)
      AlphaBlend(g.bbuffer, kWaveW * i + s.waveScroll, kWaveTop, kWaveW, kWaveH, g.waves, 0, sy, 128, kWhite, true);
  }
}

void DrawPlayer(Surfaces& g, const GameState& s) {
  const int x = Px(s.boatX + 32), y = Px(s.boatY - 50);
  if (!ShowsNormal(s)) {
    FastMask(g.bbuffer, x, y, 49, 75, g.nik_el, 0, 0, g.nik_elmask, 0, 0);
    return;
  }
  // The pupils lean toward the harpoon.
  BitBlt(g.nik, 0, 0, 49, 75, g.nikpr, 0, 0);
  const float sn = SinDeg(s.harpoonAngle / 2), cs = CosDeg(s.harpoonAngle / 2);
  const int eyeY = Px(19 + 7 * cs);
  FastMask(g.nik, Px(15 - 4 * sn), eyeY, 6, 6, g.eye, 0, 0, g.eyemask, 0, 0);
  FastMask(g.nik, Px(27 - 4 * sn), eyeY, 6, 6, g.eye, 0, 0, g.eyemask, 0, 0);
  FastMask(g.bbuffer, x, y, 49, 75, g.nik, 0, 0, g.nikmask, 0, 0);
}

}  // namespace

void Game::LoadForm1() {
  s.cellWidth = {64, 160};
  s.cellHeight = {64, 64};
}

void Game::RenderFrame() {
  Surfaces& g = surfaces();
  const bool aa = AaOn();
  Clear(g.bbuffer);
  DrawCatchMessage();

  AdvanceWaves(*this);
  DrawBackWaves(g, s);

  if (OwnsEngine(s)) {
    s.engineFrame = static_cast<int16_t>(s.engineFrame == 0 ? 1 : 0);
    const int k = 2 * s.Count(kOutboardEngine2) + s.engineFrame;
    FastMask(g.bbuffer, Px(s.boatX - 16), Px(s.boatY + 14), 25, 45, g.enginedata, 25 * k, 0, g.enginemask, 25 * k, 0);
  }

  DrawPlayer(g, s);
  FastMask(g.bbuffer, Px(s.boatX), Px(s.boatY), kBoatW, kBoatH, g.bo, 0, 0, g.bomask, 0, 0);
  DrawFrontWaves(g, s);

  // Spray behind the stern while the engine runs fast.
  if (OwnsEngine(s) && (s.keyZ < 0 || s.keyX < 0)) {
    const int n = 11 + 5 * s.Count(kOutboardEngine2);
    for (int i = 0; i < n; ++i) {
      const double r1 = Rnd();
      const double r2 = Rnd();
      const float x = (s.boatX - 4) - static_cast<float>(Floor(12 * r1));
      const float y = (s.boatY + kBoatH - 4) - static_cast<float>(Floor(8 * r2));
      SetPixel(g.bbuffer, Px(x), Px(y), kWaveColour);
    }
  }

  if (s.clockRunning) {
    for (size_t i = 0; i + 1 < s.rope.size(); ++i)
      Line(g.bbuffer, Px(s.rope[i].x), Px(s.rope[i].y), Px(s.rope[i + 1].x), Px(s.rope[i + 1].y));
  }

  Rotate(g.bbuffer, Px(s.harpoonX), Px(s.harpoonY), 12, 78, g.harp, 0, 0, s.harpoonAngle, kPureBlue, aa);
  Rotate(g.bbuffer, Px(s.boatX + kBoatW / 2.0), Px(s.boatY - 10 + kBoatH / 2.0), 12, 78,
         ShowsNormal(s) ? g.harhandl : g.harhandl_elec, 0, 0, s.harpoonAngle, kMagenta, aa);

  // The pearl lies between the clam's shell and its lid.
  const int clamSx = 96 * s.clamFrame;
  FastMask(g.bbuffer, s.clamX, 416, 96, 96, g.shdata, clamSx, 0, g.shmask, clamSx, 0);
  auto drawSeabedItem = [&](SeabedItem& item) {
    if (item.name.empty()) return;
    const int w = s.cellWidth[item.sheet], h = s.cellHeight[item.sheet];
    const int sx = w * item.cellCol, sy = h * item.cellRow;
    if (item.landed) {
      AlphaBlend(g.bbuffer, item.x, item.y, w, h, g.sprites[0], sx, sy, static_cast<uint8_t>(255 - 10 * item.landTick),
                 kMagenta, true);
      return;
    }
    FastMask(g.bbuffer, item.x, item.y, w, h, g.spritedata[0], sx, sy, g.spritemask[0], sx, sy);
    if (item.glintAngle >= 1)
      Rotate(g.bbuffer, Px(item.x + item.glintDx + w / 2.0), Px(item.y + item.glintDy + h / 2.0), 7, 7, g.glit, 0, 0,
             item.glintAngle, kMagenta, aa);
  };
  if (!s.seabedItems.empty()) drawSeabedItem(s.seabedItems[0]);
  FastMask(g.bbuffer, s.clamX, 416, 96, 96, g.shtopdata, clamSx, 0, g.shtopmask, clamSx, 0);

  for (Fish& f : s.fishPool) {
    if (f.name.empty()) continue;
    const int k = 2 * f.sheet + f.facingLeft;
    const int w = s.cellWidth[f.sheet], h = s.cellHeight[f.sheet];
    if (f.landed) {
      AlphaBlend(g.bbuffer, f.x, f.y, w, h, g.sprites[k], w * f.hookedCol, h * f.hookedRow,
                 static_cast<uint8_t>(255 - 10 * f.landTick), kMagenta, true);
      continue;
    }
    // The swim frames step every fifth drawn frame, hooked or not; a left
    // facing creature walks its mirrored columns leftwards.
    f.frameTick = static_cast<uint8_t>(f.frameTick + 1);
    if (f.frameTick == 5) {
      if (f.facingLeft == 0) {
        f.frame = static_cast<int16_t>(f.frame + 1);
        if (f.frame == f.frameCount) f.frame = 0;
      } else {
        f.frame = static_cast<int16_t>(f.frame - 1);
        if (f.frame == -f.frameCount) f.frame = 0;
      }
      f.frameTick = 0;
    }
    const int sx = f.hooked ? w * f.hookedCol : w * (f.cellCol + f.frame);
    const int sy = f.hooked ? h * f.hookedRow : h * f.cellRow;
    FastMask(g.bbuffer, f.x, f.y, w, h, g.spritedata[k], sx, sy, g.spritemask[k], sx, sy);
  }

  for (size_t j = 1; j < s.seabedItems.size(); ++j) drawSeabedItem(s.seabedItems[j]);

  // Entry 0 is a placeholder; a lone bubble after it is not drawn either.
  if (s.bubbles.size() > 2) {
    for (size_t i = 1; i < s.bubbles.size(); ++i) {
      const Bubble& b = s.bubbles[i];
      if (b.y > 120 && b.age < 40) Ellipse(g.bbuffer, Px(b.x), Px(b.y), Px(b.x + b.size), Px(b.y + b.size));
    }
  }

  if (s.chargeFuse > 0)
    Rotate(g.bbuffer, s.chargeX, s.chargeDrop + 113, 32, 32, g.bomb[s.chargeFrame & 1], 0, 0, s.chargeAngle, kMagenta,
           aa);

  // The ring fades with the blast; the flash over it does not.
  if (s.blastTime > 0) {
    AlphaBlend(g.bbuffer, s.blastX, s.blastY, 154, 154, g.ex, 0, 0, static_cast<uint8_t>(10 * s.blastTime), kMagenta,
               true);
    AlphaMask(g.bbuffer, s.blastX - 3, s.blastY - 3, 160, 160, g.flare, 0, 0, g.fmask, 0, 0);
  }

  // Without the Radar the deep is dark: solid navy at the bottom, fading in
  // above it.
  if (s.Count(kRadar) == 0) {
    BitBlt(g.bbuffer, 0, 448, 640, 64, g.fog, 0, 0);
    AlphaMaskOverPicture(g.bbuffer, 0, 384, 640, 64, g.fog, 0, 0, g.fogmask, 0, 0, g.fogOverSea);
  }

  DrawFishTalk();
  if (!s.clockRunning) DrawTripBanner();
}

}  // namespace tw
