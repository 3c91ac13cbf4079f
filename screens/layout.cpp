// Where every control of every window stands, and what it first says.
#include "game/game.h"
#include "shop/shop_layout.h"

namespace tw {

namespace {

// Every field that is not set here keeps Control's default: enabled, unchecked, no border, no list
// lines and no picture.
Control Make(Kind kind, int x, int y, int w, int h, const std::string& caption = "", bool visible = true) {
  Control c;
  c.kind = kind;
  c.x = x, c.y = y, c.w = w, c.h = h;
  c.caption = caption;
  c.visible = visible;
  return c;
}

}  // namespace

// The control names made here are the names that the click handlers and the lookups ask for.
// Renaming one makes Window::operator[] throw logic_error in any code that still uses the old
// name. Positions and sizes are in pixels within each window.
void Game::BuildWindowLayouts() {
  Window& splash = ui[WindowId::splash];
  // A Tag of "0" puts the splash window in title mode; ActivateSplash and ClickSplash read it
  // through TagNumber.
  splash.tag = "0";
  splash.width = 369;
  splash.height = 346;
  splash.Add("Picture1", Make(Kind::Picture, 8, 8, 353, 177));
  splash["Picture1"].picture = "title";
  splash.Add("cmdnew", Make(Kind::Button, 48, 200, 121, 57, "NEW GAME"));
  splash.Add("cmdquit", Make(Kind::Button, 200, 200, 121, 57, "QUIT"));
  // Label1 starts hidden and covers the area where cmdnew and cmdquit stand (x 8 to 361, y 192 to
  // 265). The beaten-game mode shows it after hiding both buttons.
  splash.Add("Label1", Make(Kind::Label, 8, 192, 353, 73, "", false));
  splash.Add("Command1", Make(Kind::Button, 48, 272, 121, 57, "OPTIONS"));
  splash.Add("Command2", Make(Kind::Button, 200, 272, 121, 57, "HELP"));

  Window& form1 = ui[WindowId::Form1];
  form1.caption = "TIDEWAKE v1.2";
  form1.width = 788;
  form1.height = 551;
  // The play-field picture box is 640 x 512, the same size as the bbuffer surface drawn into it.
  form1.Add("bbuffer", Make(Kind::Picture, 8, 8, 640, 512));
  // Two hidden WELL DONE labels, 8 pixels apart vertically.
  form1.Add("wd1", Make(Kind::Label, 128, 200, 400, 80, "WELL DONE!", false));
  form1.Add("wd2", Make(Kind::Label, 128, 192, 400, 80, "WELL DONE!", false));
  // KeyPress shows and hides this pause notice with the P key.
  form1.Add("Label8", Make(Kind::Label, 376, 24, 265, 25, "PAUSED (HIT \"P\" TO RESUME)", false));
  form1.Add("Label4", Make(Kind::Label, 8, 520, 65, 25, "Stash :"));
  form1.Add("Label1", Make(Kind::Label, 80, 520, 129, 25, "0"));
  form1.Add("Label6", Make(Kind::Label, 264, 520, 57, 25, "Time :"));
  form1.Add("Label7", Make(Kind::Label, 320, 520, 65, 25, "0"));
  form1.Add("Label5", Make(Kind::Label, 432, 520, 217, 25, "Target : 0 / 0"));
  form1.Add("Label3", Make(Kind::Label, 656, 6, 73, 25, "Trip 0"));
  form1.Add("Label2", Make(Kind::Label, 656, 32, 73, 25, "Items :"));
  form1.Add("List1", Make(Kind::List, 656, 56, 121, 229));
  form1.Add("Label9", Make(Kind::Label, 656, 296, 73, 25, "Jukebox"));
  // The three jukebox tiles are 32 pixels wide and 40 pixels apart, so tile 2 starts at x = 656 +
  // 80 = 736. ClickForm1 reads the tile number from the control name after "track(":
  // TagNumber("2)") gives 2, because strtol stops at the ")". Each tile has a hidden shape of the
  // same size at the same position.
  for (int i = 0; i < 3; ++i) {
    const std::string n = "(" + std::to_string(i) + ")";
    form1.Add("track" + n, Make(Kind::Picture, 656 + 40 * i, 320, 32, 32));
    form1["track" + n].picture = "track" + std::to_string(i);
    form1.Add("disabled" + n, Make(Kind::Shape, 656 + 40 * i, 320, 32, 32, "", false));
  }
  form1.Add("Command1", Make(Kind::Button, 656, 368, 121, 33, "OPTIONS"));
  form1.Add("Command2", Make(Kind::Button, 656, 408, 121, 33, "HELP"));
  form1.Add("Command4", Make(Kind::Button, 656, 448, 121, 33, "RESTART"));
  form1.Add("Command3", Make(Kind::Button, 656, 488, 121, 33, "QUIT"));

  Window& shop = ui[WindowId::Form2];
  shop.width = 800;
  shop.height = 600;
  // The shop has one picture box per entry of kShopItemRects. Box item(i) shows the picture named
  // "item" followed by i, for example "item3".
  for (size_t i = 0; i < kShopItemCount; ++i) {
    const ShopRect& r = kShopItemRects[i];
    Control c = Make(Kind::Picture, r.x, r.y, r.width, r.height);
    c.picture = "item" + std::to_string(i);
    shop.Add("item(" + std::to_string(i) + ")", c);
  }
  shop.Add("Label1", Make(Kind::Label, 8, 8, 305, 25));
  shop.Add("Label2", Make(Kind::Label, 384, 8, 177, 25));
  shop.Add("Command2", Make(Kind::Button, 712, 528, 81, 43, "Go fishing!"));

  Window& buy = ui[WindowId::Form3];
  buy.width = 354;
  buy.height = 286;
  buy.Add("Label2", Make(Kind::Label, 8, 8, 337, 177));
  buy.Add("Label3", Make(Kind::Label, 8, 192, 113, 25));
  buy.Add("Label4", Make(Kind::Label, 128, 192, 217, 25));
  buy.Add("Command1", Make(Kind::Button, 84, 232, 73, 41, "BUY"));
  buy.Add("Command2", Make(Kind::Button, 197, 232, 73, 41, "CANCEL"));

  Window& opts = ui[WindowId::opts];
  opts.width = 282;
  opts.height = 304;
  opts.Add("Label1", Make(Kind::Label, 24, 16, 137, 33, "Game Options"));
  opts.Add("aa_on", Make(Kind::Check, 24, 64, 209, 25, "Anti-Alias rotating stuff"));
  opts.Add("talk_on", Make(Kind::Check, 24, 104, 177, 25, "Fish talk!"));
  opts.Add("mus_on", Make(Kind::Check, 24, 144, 177, 25, "Play Music"));
  opts.Add("sfx_on", Make(Kind::Check, 24, 184, 177, 25, "Play Sound effects"));
  // These ticks match the values that ClickOpts restores for DEFAULTS.
  opts["talk_on"].checked = 1;
  opts["mus_on"].checked = 1;
  opts["sfx_on"].checked = 1;
  opts.Add("Command1", Make(Kind::Button, 28, 240, 97, 41, "DEFAULTS"));
  opts.Add("Command2", Make(Kind::Button, 156, 240, 97, 41, "OK"));

  Window& about = ui[WindowId::about];
  about.width = 495;
  about.height = 460;
  about.Add("Picture1", Make(Kind::Picture, 0, 0, 496, 460));
  about["Picture1"].picture = "help";
  about.Add("Label1", Make(Kind::Label, 264, 8, 225, 33, "TIDEWAKE v1.2 - made by the TIDEWAKE crew"));
  about.Add("Label2", Make(Kind::Label, 334, 440, 161, 17, "tidewake.example"));
  about.Add("Command1", Make(Kind::Button, 211, 416, 73, 25, "OK"));

  Window& box = ui[WindowId::msgbox];
  // The title stands in a band along the top, inside the box, so it reads
  // with or without a window manager's frame.
  box.width = 340;
  box.height = 150;
  // All three buttons start hidden. CloseWindow checks whether "no" is visible to tell a question
  // from a notice. Yes (82 to 162) and No (178 to 258) are centred as a pair on x = 170, half of
  // the box's 340-pixel width. OK (130 to 210) is centred on the same line.
  box.Add("text", Make(Kind::Label, 24, 44, 292, 50));
  box.Add("yes", Make(Kind::Button, 82, 106, 80, 30, "Yes", false));
  box.Add("no", Make(Kind::Button, 178, 106, 80, 30, "No", false));
  box.Add("ok", Make(Kind::Button, 130, 106, 80, 30, "OK", false));
}

}  // namespace tw
