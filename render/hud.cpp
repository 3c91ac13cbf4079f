// The words on the play field: the catch message, the fish talk and the
// banner that opens every trip.
#include <cstdlib>

#include "game/game.h"
#include "sea/seabed.h"

namespace tw {

namespace {

constexpr int kCentreX = 328;  // the play field's centre plus its place in the window
constexpr int kCentreY = 264;

void DrawBanner(Surfaces& g, int halfWidth) {
  if (halfWidth <= 0) return;
  BitBlt(g.bbuffer, kCentreX - halfWidth, kCentreY - 86, halfWidth, 172, g.bar, 0, 0);
  BitBlt(g.bbuffer, kCentreX, kCentreY - 86, halfWidth, 172, g.bar, 320 - halfWidth, 0);
}

// A remark's place is kept as text; read back as a number.
int TextNumber(const std::string& text) { return ToLong(std::strtod(text.c_str(), nullptr)); }

}  // namespace

void Game::DrawCatchMessage() {
  Surfaces& g = surfaces();
  if (s.cashMessageTime == 80) {
    PlaySound(s.landedCash > 0 ? s.sounds.sndCash : s.sounds.sndDolphinCaught);
    // Every bubble frame gets the name and the value: a black shadow first,
    // then the yellow lines two pixels up and to the left of it.
    Clear(g.panel);
    const std::string value = "$ " + std::to_string(s.landedCash);
    auto writeAll = [&](int32_t colour, int shift) {
      g.panel.foreColour = colour;
      for (int c = 0; c <= 5; ++c) {
        for (int r = 0; r <= 3; ++r) {
          s.textRect = {100 * c + shift, 100 * r - 10 + shift, 100 * c + 100 + shift, 100 * r + 90 + shift};
          const auto& t = s.textRect;
          DrawTextCentred(g.panel, s.cashMessageText, t[0], t[1], t[2], t[3]);
          s.textRect = {100 * c + shift, 100 * r + 15 + shift, 100 * c + 100 + shift, 100 * r + 115 + shift};
          DrawTextCentred(g.panel, value, t[0], t[1], t[2], t[3]);
        }
      }
    };
    writeAll(kBlack, 2);
    writeAll(Rgb(255, 255, 0), 0);
  }
  if (s.cashMessageTime <= 1) return;

  s.cashMessageTime = static_cast<int16_t>(s.cashMessageTime - 1);
  const int t = s.cashMessageTime;
  // The bubble turns while it fades in and out and holds still in between.
  if (t >= 70 || t <= 9) {
    s.cashBubbleCol = static_cast<int16_t>(s.cashBubbleCol + 1);
    if (s.cashBubbleCol < 0 || s.cashBubbleCol > 5) {
      s.cashBubbleCol = 0;
      s.cashBubbleRow = static_cast<int16_t>(s.cashBubbleRow + 1);
    }
  }
  if (t >= 70) s.cashMessageAlpha = static_cast<uint8_t>(s.cashMessageAlpha + 25);
  if (t == 69) s.cashMessageAlpha = 255;
  if (t <= 9) s.cashMessageAlpha = static_cast<uint8_t>(s.cashMessageAlpha - 25);
  AlphaBlend(g.bbuffer, 8, 8, 100, 100, g.panel, 100 * s.cashBubbleCol, 100 * s.cashBubbleRow, s.cashMessageAlpha,
             kMagenta, true);

  // The seabed's treasures and junk earn no Fridge bonus.
  if (s.Count(kFridge) == 1 && !FindSeabedKind(s.cashMessageText)) {
    g.bbuffer.fontPoints = 12;
    g.bbuffer.foreColour = Rgb(0, 0, 128);
    g.bbuffer.textX = 105;
    g.bbuffer.textY = 5;
    Print(g.bbuffer, "+Fridge Bonus!");
    g.bbuffer.foreColour = kWhite;
  }
}

void Game::DrawFishTalk() {
  if (!TalkOn()) return;
  Surfaces& g = surfaces();
  g.bbuffer.fontPoints = 10;
  g.bbuffer.fontBold = false;
  for (Fish& f : s.fishPool) {
    if (f.name.empty() || f.talkText.empty() || f.talkTime <= 0) continue;
    f.talkTime = static_cast<int16_t>(f.talkTime - 1);
    g.bbuffer.textX = TextNumber(f.talkX);
    g.bbuffer.textY = TextNumber(f.talkY);
    g.bbuffer.foreColour = f.talkColour;
    // Without the Radar a remark down in the dark is counted down unseen.
    const int radar = s.Count(kRadar);
    if (radar == 1 || (radar == 0 && g.bbuffer.textY < 384)) Print(g.bbuffer, f.talkText);
  }
  g.bbuffer.foreColour = kWhite;
  g.bbuffer.fontPoints = 16;
  g.bbuffer.fontBold = true;
}

void Game::DrawTripBanner() {
  Surfaces& g = surfaces();
  g.bbuffer.foreColour = kBlack;
  if (s.bannerHold >= 1) {
    if (s.bannerWidth < 160) s.bannerWidth = static_cast<int16_t>(s.bannerWidth + 16);
    DrawBanner(g, s.bannerWidth);
    if (s.bannerWidth == 160) {
      s.bannerHold = static_cast<int16_t>(s.bannerHold - 1);
      if (s.bannerHold == 39) {
        s.textRect = {kCentreX - 150, 220, kCentreX + 150, 240};
        s.targetRect = {kCentreX - 150, 270, kCentreX + 150, 290};
      }
      const auto& t = s.textRect;
      const auto& m = s.targetRect;
      DrawTextCentred(g.bbuffer, "TRIP " + std::to_string(s.tripNumber), t[0], t[1], t[2], t[3]);
      DrawTextCentred(g.bbuffer, "TARGET MONEY : $" + std::to_string(s.tripTarget), m[0], m[1], m[2], m[3]);
    }
  }
  if (s.bannerHold == 0) s.bannerClosing = -1;
  if (s.bannerClosing != -1) return;
  if (s.bannerWidth > 0) s.bannerWidth = static_cast<int16_t>(s.bannerWidth - 16);
  DrawBanner(g, s.bannerWidth);
  if (s.bannerWidth == 0) {
    s.clockRunning = true;
    g.bbuffer.foreColour = kWhite;
    s.inputEnabled = true;
  }
}

}  // namespace tw
