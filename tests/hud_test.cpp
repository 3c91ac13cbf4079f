// The words on the play field: the trip banner, the catch message and the
// fish talk.
#include "tests/fixture.h"
#include "tests/render_probe.h"

namespace tw {

namespace {

// Both low bytes at 255 and the third byte zero, 65535 in all; the tests compare panel pixels to
// it exactly, and the last check of the bubble test shows the panel is left printing in this
// colour.
constexpr int32_t kYellow = 255 + 256 * 255;

// True for dark pixels with a clear blue lead: red and green each under 90 and blue more than 40
// above red, so (20, 30, 100) passes but (20, 30, 60) does not, as 60 is not above 60.
bool Navyish(int32_t c) {
  const Rgb3 p = Split(c);
  return p.r < 90 && p.g < 90 && p.b > p.r + 40;
}

}  // namespace

class HudTest : public GameTest {
 protected:
  // A trip under way with an empty sea.
  void StartPlaying() {
    // The banner must be past before the clock runs; the assertion stops the test there if it is
    // not.
    NewGame();
    PastBanner();
    ASSERT_TRUE(st().clockRunning);
    // With every pool fish's name cleared, each test starts from no named fish and adds only what
    // it needs.
    for (Fish& f : st().fishPool) f.name.clear();
    // One radar, so remarks low in the sea stay visible unless a case sets the count back to zero.
    st().inventory[kRadar].count = 1;
  }
  // The game reads the tick box on its next frame, so this takes effect at the next render.
  void SetOption(const char* name, int on) { game().ui[WindowId::opts][name].checked = on; }
  // Puts the state in place as if a catch had just paid: column -1 with row 0 makes the first
  // frame step to bubble frame 0, and opacity 0 rises to 25 on that frame.
  void StartMessage(const std::string& text, int16_t cash) {
    st().cashMessageTime = 80;
    st().cashBubbleCol = -1;
    st().cashBubbleRow = 0;
    st().cashMessageAlpha = 0;
    st().cashMessageText = text;
    st().landedCash = cash;
    st().landedCount = 1;
  }
  Surface& field() { return game().surfaces().bbuffer; }
  Surface& panel() { return game().surfaces().panel; }
  // Reads the kept background picture, not the drawn image, so it gives what lies under the
  // message.
  int32_t Under(int x, int y) { return FromQRgb(field().picture.pixel(x, y)); }
  // Pixels of the message's place that differ from the blend of bubble
  // frame f at opacity a over the background.
  int MessageMismatches(int f, int a) {
    // Frame f sits in a grid six cells wide of 100 by 100 cells, so f = 9 is the cell at (300,
    // 100). The message is expected at (8, 8); magenta source pixels are holes that show the
    // background unchanged.
    int wrong = 0;
    for (int j = 0; j < 100; ++j)
      for (int i = 0; i < 100; ++i) {
        const int32_t src = PixelAt(panel(), 100 * (f % 6) + i, 100 * (f / 6) + j);
        const int32_t under = Under(8 + i, 8 + j);
        wrong += !Near(PixelAt(field(), 8 + i, 8 + j), src == kMagenta ? under : Blend(src, under, a));
      }
    return wrong;
  }
};

TEST_F(HudTest, BannerOpensHoldsClosesAndStartsTheTripOnThe58thFrame) {
  NewGame();
  for (int n = 1; n <= 60; ++n) {
    SCOPED_TRACE(testing::Message() << "frame " << n);
    Frames(1);
    // Frames 1 to 10 open 16 a frame to 160, frames up to 48 hold there, and from 49 the width
    // shrinks 16 a frame, so frame 58 gives 160 - 16 * 10 = 0.
    const int width = n <= 10 ? 16 * n : n < 49 ? 160 : std::max(0, 160 - 16 * (n - 48));
    // The hold stays at 40 until frame 9, then counts down from 39 to reach 0 at frame 49, the
    // frame the closing flag turns to -1.
    const int hold = n < 10 ? 40 : std::max(0, 49 - n);
    ASSERT_EQ(st().bannerWidth, width);
    ASSERT_EQ(st().bannerHold, hold);
    ASSERT_EQ(st().bannerClosing, n >= 49 ? -1 : 1);
    // The clock and the input start only on frame 58, when the plate has closed to width 0.
    ASSERT_EQ(st().clockRunning, n >= 58);
    ASSERT_EQ(st().inputEnabled, n >= 58);
    // The trip lines show from the frame the plate is whole until the
    // closing starts: only then does the plate's part differ from `bar`.
    int text = 0;
    for (int y = 220; y < 290; ++y)
      for (int x = 328 - width; x < 328 + width; ++x) {
        // The left half shows the bar's first `width` columns and the right half its last ones, so
        // at width 16, x 312..327 maps to columns 0..15 and x 328..343 to columns 304..319. Field
        // row y is bar row y - 178.
        const int col = x < 328 ? x - (328 - width) : 320 - width + (x - 328);
        text += PixelAt(field(), x, y) != PixelAt(game().surfaces().bar, col, y - 178);
      }
    if (n >= 10 && n <= 48) {
      ASSERT_GT(text, 100);
    } else {
      ASSERT_EQ(text, 0);
    }
    // The plate opens from the middle: half-width w covers 328 - w .. 328 + w.
    if (width > 0) {
      ASSERT_EQ(PixelAt(field(), 328 - width, 180), PixelAt(game().surfaces().bar, 0, 2));
      ASSERT_EQ(PixelAt(field(), 328 + width - 1, 180), PixelAt(game().surfaces().bar, 319, 2));
    }
  }
  // After all 60 frames the field is left printing in white.
  EXPECT_EQ(field().foreColour, kWhite);
}

TEST_F(HudTest, BannerTextFontIsWhateverTheLastFramesLeft) {
  // The banner sets no size of its own: talk on leaves 16 points, talk off 15.75, and a fridge
  // bonus drawn earlier with talk off leaves 12.
  const struct {
    int talk;
    bool fridgeBonusBefore;
    float points;
  } cases[] = {{1, false, 16}, {0, false, 15.75f}, {0, true, 12}, {1, true, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "talk " << c.talk << " fridge " << c.fridgeBonusBefore);
    // Each case gets a fresh harness, so no font state from an earlier case carries over.
    Surfaces pictures = LoadedSurfaces();
    Harness fresh(DefaultOptions(), pictures);
    Game& gm = fresh.game();
    gm.ui[WindowId::opts]["talk_on"].checked = c.talk;
    ASSERT_TRUE(gm.Click("splash", "cmdnew"));
    if (c.fridgeBonusBefore) {
      gm.s.inventory[kFridge].count = 1;
      gm.s.cashMessageTime = 80;
      gm.s.cashBubbleCol = -1;
      gm.s.cashMessageText = "Tuna";
      gm.s.landedCash = 50;
    }
    // These ten steps must reach the full-width plate, which the next assertion checks.
    for (int i = 0; i < 10; ++i) fresh.Advance(25, nullptr);
    ASSERT_EQ(gm.s.bannerWidth, 160);
    EXPECT_EQ(gm.surfaces().bbuffer.fontPoints, c.points);
    EXPECT_TRUE(gm.surfaces().bbuffer.fontBold);
  }
}

TEST_F(HudTest, CatchMessageFadesInHoldsAndFadesOutOver79Frames) {
  StartPlaying();
  // Drains the sounds played so far, so the final check sees only this message's.
  Sounds();
  // A clown fish comes up past the boat and is paid in the first frame.
  Fish& f = st().fishPool[0];
  for (const Fish& kind : st().species)
    if (kind.name == "Clown fish") f = kind;
  f.x = 400;
  f.y = 40;
  f.landed = true;
  f.landSoundDone = true;
  for (int n = 1; n <= 85; ++n) {
    SCOPED_TRACE(testing::Message() << "frame " << n);
    Frames(1);
    // Opacity rises 25 a frame to 250 on frame 10 and holds at 255 through frame 70. From frame 71
    // it is 230, falling 25 a frame to 30 on frame 79, where it stays.
    const int alpha = n <= 10 ? 25 * n : n <= 70 ? 255 : n <= 79 ? 230 - 25 * (n - 71) : 30;
    // Bubble frames 0 to 9 open, frame 9 holds, then frames 10 to 18 close over frames 71 to 79,
    // with 18 kept after that.
    const int bubble = n <= 10 ? n - 1 : n <= 70 ? 9 : std::min(n - 61, 18);
    ASSERT_EQ(st().cashMessageTime, std::max(1, 80 - n));
    if (n == 1) {
      ASSERT_EQ(st().landedCash, 120);
    }
    ASSERT_EQ(st().cashMessageAlpha, alpha);
    ASSERT_EQ(st().cashBubbleCol + 6 * st().cashBubbleRow, bubble);
    if (n == 1 || n == 10 || n == 40 || n == 79) {
      ASSERT_EQ(MessageMismatches(bubble, alpha), 0);
    } else if (n == 80) {
      // With opacity 0 the expected pixels are the background's, so the whole place must show it.
      ASSERT_EQ(MessageMismatches(0, 0), 0) << "after its 79 frames the message is gone";
    }
  }
  // Only one cash sound over all 85 frames: the sound plays when the message starts, not once a
  // frame.
  EXPECT_EQ(Sounds(), std::vector<std::string>{"play cash.wav"});
}

TEST_F(HudTest, MessageSoundDependsOnTheValueAndTheSoundOption) {
  const struct {
    int16_t cash;
    int sfx;
    std::vector<std::string> sounds;
  } cases[] = {{120, 1, {"play cash.wav"}},
               {1, 1, {"play cash.wav"}},
               {0, 1, {"play dolphin_caught.wav"}},
               {-150, 1, {"play dolphin_caught.wav"}},
               {120, 0, {}},
               {-150, 0, {}}};
  StartPlaying();
  for (const auto& c : cases) {
    SetOption("sfx_on", c.sfx);
    Sounds();
    StartMessage("Dolphin", c.cash);
    game().RenderFrame();
    EXPECT_EQ(Sounds(), c.sounds) << c.cash << " sfx " << c.sfx;
  }
}

TEST_F(HudTest, EveryBubbleFrameCarriesYellowLinesWithAShadowTwoPixelsDownRight) {
  StartPlaying();
  StartMessage("Golden bass", 300);
  game().RenderFrame();
  for (int f = 0; f < 19; ++f) {
    const int cx = 100 * (f % 6), cy = 100 * (f / 6);
    // Behind each fully yellow pixel, two pixels down and right, lies the
    // black copy (or more yellow); the other way round it mostly does not.
    auto shadowedAt = [&](int dx, int dy) {
      int yellow = 0, shadowed = 0;
      // The two-pixel margin keeps the offset reads inside the same cell in both directions.
      for (int y = cy + 2; y < cy + 98; ++y)
        for (int x = cx + 2; x < cx + 98; ++x) {
          if (PixelAt(panel(), x, y) != kYellow) continue;
          ++yellow;
          const Rgb3 p = Split(PixelAt(panel(), x + dx, y + dy));
          const Rgb3 bg =
              Split(PixelAt(panel(), x + dx, y + dy) == -1 ? 0 : FromQRgb(panel().picture.pixel(x + dx, y + dy)));
          const bool yellowish = p.r > 200 && p.g > 200 && p.b < 120;
          // A pixel counts as shadowed if it is yellowish too or if its channel sum falls more
          // than 90 below the background's there.
          shadowed += yellowish || p.r + p.g + p.b + 90 < bg.r + bg.g + bg.b;
        }
      return std::pair{yellow, shadowed};
    };
    const auto [yellow, shadowed] = shadowedAt(2, 2);
    const auto [yellow2, wrongWay] = shadowedAt(-2, -2);
    // The scan area does not depend on the offset, so both passes must find the same yellow
    // pixels.
    ASSERT_EQ(yellow2, yellow);
    EXPECT_GT(yellow, 30) << "frame " << f;
    // At least three quarters must be shadowed down-right, and fewer than half up-left.
    EXPECT_GE(4 * shadowed, 3 * yellow) << "frame " << f;
    EXPECT_LT(2 * wrongWay, yellow) << "frame " << f;
    // Name and value: two lines, around y 40 and 65 of the frame.
    EXPECT_GT(CountColour(panel(), cx, cy + 30, 100, 20, kYellow), 10) << "frame " << f;
    EXPECT_GT(CountColour(panel(), cx, cy + 55, 100, 22, kYellow), 10) << "frame " << f;
  }
  EXPECT_EQ(panel().foreColour, kYellow);
}

TEST_F(HudTest, FridgeBonusShowsForCreaturesOnly) {
  const struct {
    int fridge;
    const char* text;
    bool shown;
  } cases[] = {{1, "Clown fish", true}, {1, "MANY!", true},       {1, "Pearl", false},     {1, "Vader doll", false},
               {1, "Old radio", false}, {0, "Clown fish", false}, {2, "Clown fish", false}};
  StartPlaying();
  SetOption("talk_on", 0);  // the talk would set its own font at the end of the frame
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "fridge " << c.fridge << " " << c.text);
    st().inventory[kFridge].count = static_cast<uint8_t>(c.fridge);
    // Set to 16 first, so the font stays 16 when the bonus is not drawn and drops to 12 when it
    // is.
    field().fontPoints = 16;
    StartMessage(c.text, 144);
    game().RenderFrame();
    // The navy pixels are sought in a band 200 wide and 25 high from (110, 5).
    const int navy = CountPixels(field(), 110, 5, 200, 25, Navyish);
    EXPECT_EQ(navy > 10, c.shown) << navy;
    EXPECT_EQ(field().fontPoints, c.shown ? 12.0f : 16.0f);
    EXPECT_EQ(field().foreColour, kWhite);
  }
}

TEST_F(HudTest, FishTalkPrintsRemarksAndHidesThoseInTheDarkWithoutRadar) {
  const struct {
    int talk, radar, y;
    bool shown;
  } cases[] = {{1, 0, 300, true}, {1, 0, 383, true}, {1, 0, 384, false}, {1, 1, 400, true}, {0, 1, 300, false}};
  StartPlaying();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "talk " << c.talk << " radar " << c.radar << " y " << c.y);
    SetOption("talk_on", c.talk);
    st().inventory[kRadar].count = static_cast<uint8_t>(c.radar);
    Fish& f = st().fishPool[0];
    f.name = "Clown fish";
    f.x = 600;  // the speaker itself well away from its words
    f.y = 100;
    f.talkText = "A fine day today.";
    f.talkX = "150";
    f.talkY = std::to_string(c.y);
    f.talkTime = 10;
    f.talkColour = kYellow;
    // Starting at 13 points, not bold, shows that the talk itself sets 16 bold, and does so only
    // when talk is on.
    field().fontPoints = 13;
    field().fontBold = false;
    game().RenderFrame();
    EXPECT_EQ(CountColour(field(), 150, c.y, 200, 20, kYellow) > 0, c.shown);
    EXPECT_EQ(f.talkTime, c.talk ? 9 : 10) << "a remark is counted down whether shown or not";
    EXPECT_EQ(field().fontPoints, c.talk ? 16.0f : 13.0f);
    EXPECT_EQ(field().fontBold, c.talk != 0);
  }
}

}  // namespace tw
