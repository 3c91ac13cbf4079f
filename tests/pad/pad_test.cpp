// The game controller through SDL's virtual pad: the same game-controller
// layer, events and hot-plug a real pad goes through.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <string>

#include "app/game_pad.h"
#include "app/pad_focus.h"
#include "app/press_guard.h"
#include "app/virtual_pad.h"
#include "sim/harness.h"

namespace tw {
namespace {

std::set<Key> Held(const std::array<bool, kKeyCount>& keys) {
  std::set<Key> held;
  for (int k = 0; k < kKeyCount; ++k)
    if (keys[static_cast<size_t>(k)]) held.insert(static_cast<Key>(k));
  return held;
}

class PadTest : public ::testing::Test {
 protected:
  // Runs the lines one by one, reading the pad after each as the program does.
  void Run(std::initializer_list<const char*> lines, bool inPlay = true) {
    for (const char* line : lines) {
      std::string error;
      ASSERT_TRUE(virtualPad_.Run(line, error)) << error;
      for (const PadChange& c : pad_.Poll()) tripKeys_.Apply(c, inPlay);
    }
  }
  std::set<Key> Keys() const { return Held(tripKeys_.Keys(pad_.Held())); }

  GamePad pad_;
  VirtualPad virtualPad_;
  PadKeys tripKeys_;
};

TEST_F(PadTest, EachControlHoldsItsTripKey) {
  struct Case {
    std::initializer_list<const char*> lines;
    std::set<Key> keys;
  };
  const Case cases[] = {
      {{"press dpleft"}, {Key::Left}},
      {{"press dpright"}, {Key::Right}},
      {{"axis leftx -20000"}, {Key::Left}},
      {{"axis leftx 20000"}, {Key::Right}},
      {{"axis leftx -9000"}, {}},  // a thumb resting near the middle turns nothing
      {{"press a"}, {Key::Space}},
      {{"press b"}, {Key::Enter}},
      {{"press y"}, {Key::Up}},
      {{"press leftshoulder"}, {Key::Z}},
      {{"press rightshoulder"}, {Key::X}},
      {{"axis lefttrigger 30000", "press leftshoulder"}, {Key::A}},
      {{"axis righttrigger 30000", "press rightshoulder"}, {Key::S}},
      // Squeezing the trigger while the shoulder is held turns fast into slow.
      {{"press rightshoulder", "axis lefttrigger 30000"}, {Key::S}},
      {{"press a", "press dpleft", "press b"}, {Key::Space, Key::Left, Key::Enter}},
      // Buttons with no trip key, and the pause button, hold none of the nine.
      {{"press x", "press start", "press back", "press dpup", "press dpdown"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.lines.begin());
    Run({"plug"});
    ASSERT_TRUE(pad_.Connected());
    Run(c.lines);
    EXPECT_EQ(Keys(), c.keys);
    Run({"unplug"});
    EXPECT_EQ(Keys(), std::set<Key>{});
  }
}

TEST_F(PadTest, StickLetGoPastItsMarginReleases) {
  Run({"plug", "axis leftx -20000", "axis leftx -12000"});
  EXPECT_EQ(Keys(), std::set<Key>{Key::Left});  // still well over
  Run({"axis leftx -5000"});
  EXPECT_EQ(Keys(), std::set<Key>{});
}

TEST_F(PadTest, ButtonPressedOutsideTheTripHoldsNothingUntilPressedAgain) {
  Run({"plug"});
  Run({"press a", "press rightshoulder"}, false);  // OK on a dialog, say
  Run({"axis leftx 0"});                           // the trip comes back; the buttons are still down
  EXPECT_EQ(Keys(), std::set<Key>{});
  Run({"release a", "press a"});
  EXPECT_EQ(Keys(), std::set<Key>{Key::Space});
}

TEST_F(PadTest, PluggedInLateWorksAndPulledOutLetsGo) {
  EXPECT_FALSE(pad_.Connected());
  Run({"plug", "press rightshoulder", "press dpleft"});
  EXPECT_EQ(Keys(), (std::set<Key>{Key::X, Key::Left}));
  std::string error;
  ASSERT_TRUE(virtualPad_.Run("unplug", error));
  bool released = false;
  for (const PadChange& c : pad_.Poll()) {
    tripKeys_.Apply(c, true);
    released |= c.button == PadButton::ShoulderR && !c.down;
  }
  EXPECT_TRUE(released);
  EXPECT_FALSE(pad_.Connected());
  EXPECT_EQ(Keys(), std::set<Key>{});
  // Plugged in again, it plays again.
  Run({"plug", "press leftshoulder"});
  EXPECT_EQ(Keys(), std::set<Key>{Key::Z});
}

TEST_F(PadTest, ScriptLinesTheVirtualPadDoesNotTakeAreRefused) {
  for (const char* line : {"press a", "plug", "press nosuchbutton", "axis leftx", "axis leftx 40000", "wiggle"}) {
    SCOPED_TRACE(line);
    std::string error;
    const bool ok = virtualPad_.Run(line, error);
    EXPECT_EQ(ok, std::string(line) == "plug");
    EXPECT_EQ(error.empty(), ok);
  }
}

TEST_F(PadTest, TheScriptFileIsFollowedOnlyWhenARegularFileOfASaneSize) {
  // A device that never ends, a pipe nobody writes and a file far too long
  // are each named once and ignored at once; the window never waits.
  namespace fs = std::filesystem;
  const auto dir = fs::temp_directory_path() / "tidewake-pad-script";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::create_symlink("/dev/zero", dir / "zero");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::ofstream(dir / "huge") << "plug\n";
  fs::resize_file(dir / "huge", VirtualPadScript::kMaxScriptBytes + 1);
  for (const char* name : {"zero", "fifo", "huge"}) {
    SCOPED_TRACE(name);
    VirtualPadScript script((dir / name).string());
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) script.Step();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("ignoring " + (dir / name).string()), std::string::npos) << said;
    EXPECT_FALSE(script.Plugged());
  }
  // A regular file is followed, and what it says is printed escaped.
  std::ofstream(dir / "good") << "plug\n\x1b[2Jwiggle\n";
  VirtualPadScript script((dir / "good").string());
  testing::internal::CaptureStderr();
  script.Step();
  script.Step();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(script.Plugged());
  EXPECT_NE(said.find("\\x1b[2Jwiggle"), std::string::npos) << said;
  EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
  fs::remove_all(dir);
}

// ----- the focus on the windows' model

Window Grid() {
  // Two rows of two buttons, a check box under them, and controls the pad
  // must pass over: hidden, disabled, cut off below the window, a label.
  Window w;
  w.width = 300;
  w.height = 200;
  auto add = [&w](const std::string& name, Kind kind, int x, int y) {
    Control c;
    c.kind = kind, c.x = x, c.y = y, c.w = 100, c.h = 40;
    w.controls[name] = c;
  };
  add("topLeft", Kind::Button, 10, 10);
  add("topRight", Kind::Button, 150, 10);
  add("bottomLeft", Kind::Button, 10, 70);
  add("bottomRight", Kind::Button, 150, 70);
  add("box", Kind::Check, 150, 130);
  add("hidden", Kind::Button, 80, 130);
  w.controls["hidden"].visible = false;
  add("off", Kind::Button, 10, 130);
  w.controls["off"].enabled = false;
  add("below", Kind::Button, 10, 200);
  add("words", Kind::Label, 10, 160);
  add("picture", Kind::Picture, 150, 160);
  return w;
}

TEST(PadFocusTest, TargetsAreTheShownEnabledButtonsAndBoxesInReadingOrder) {
  EXPECT_EQ(PadTargets(Grid()), (std::vector<std::string>{"topLeft", "topRight", "bottomLeft", "bottomRight", "box"}));
}

TEST(PadFocusTest, PushesMoveToTheNearestTargetThatWay) {
  const Window w = Grid();
  struct Case {
    const char* from;
    PadMove move;
    const char* to;
  };
  const Case cases[] = {
      {"topLeft", PadMove::Right, "topRight"}, {"topLeft", PadMove::Down, "bottomLeft"},
      {"topRight", PadMove::Left, "topLeft"},  {"bottomLeft", PadMove::Up, "topLeft"},
      {"bottomLeft", PadMove::Down, "box"},    {"bottomRight", PadMove::Down, "box"},
      {"box", PadMove::Up, "bottomRight"},     {"topLeft", PadMove::Up, "topLeft"},  // nothing that way
      {"topLeft", PadMove::Left, "topLeft"},   {"box", PadMove::Down, "box"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + std::to_string(static_cast<int>(c.move)));
    EXPECT_EQ(PadStep(w, c.from, c.move), c.to);
  }
  // Sideways counts double: the button straight below wins over one nearer
  // down but half a button aside.
  Window column;
  column.width = 300;
  column.height = 200;
  struct Place {
    const char* name;
    int x, y;
  };
  for (const Place& p : {Place{"top", 0, 0}, Place{"aside", 50, 40}, Place{"below", 0, 100}}) {
    Control c;
    c.kind = Kind::Button, c.x = p.x, c.y = p.y, c.w = 100, c.h = 40;
    column.controls[p.name] = c;
  }
  EXPECT_EQ(PadStep(column, "top", PadMove::Down), "below");
}

TEST(PadFocusTest, FocusStartsFirstOrOnNoAndStaysWhileItsTargetDoes) {
  Window w = Grid();
  PadFocus focus;
  EXPECT_EQ(focus.On(w, WindowId::opts), "topLeft");
  focus.Move(w, WindowId::opts, PadMove::Down);
  EXPECT_EQ(focus.On(w, WindowId::opts), "bottomLeft");
  w.controls["bottomLeft"].visible = false;  // gone: back to the first
  EXPECT_EQ(focus.On(w, WindowId::opts), "topLeft");

  Window question;
  question.height = 120;
  for (const char* name : {"yes", "no"}) {
    Control c;
    c.kind = Kind::Button, c.x = name[0] == 'y' ? 80 : 168, c.y = 80, c.w = 72, c.h = 28;
    question.controls[name] = c;
  }
  EXPECT_EQ(focus.On(question, WindowId::msgbox), "no");
  EXPECT_EQ(focus.On(Window{}, WindowId::about), "");  // nothing to press
}

TEST(PadFocusTest, AnItemsDialogOpensOnCancel) {
  Surfaces surfaces;
  Harness harness(HarnessOptions{}, surfaces);
  const Window& dialog = harness.game().ui[WindowId::Form3];
  ASSERT_EQ(dialog.Find("Command2")->caption, "CANCEL");
  EXPECT_EQ(PadFocus().On(dialog, WindowId::Form3), "Command2");
}

// Presses against a window that came to the front at 10000 ms.
TEST(PressGuardTest, PressesWithinTheGraceOfANewWindowOrOfARefusedPressAreRefused) {
  struct Case {
    const char* what;
    std::vector<int64_t> presses;
    std::vector<bool> taken;
  };
  const Case cases[] = {
      {"a press on the new window at once", {10000}, {false}},
      {"just inside the grace", {10499}, {false}},
      {"once the grace is over", {10500}, {true}},
      {"hammered every 150 ms: never",
       {10100, 10250, 10400, 10550, 10700, 10850, 11000},
       {false, false, false, false, false, false, false}},
      {"stopped, then pressed on purpose", {10100, 10250, 10800}, {false, false, true}},
      {"pressed twice on purpose", {11000, 11150}, {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PressGuard guard;
    guard.FrontChanged(10000);
    std::vector<bool> taken;
    for (int64_t t : c.presses) taken.push_back(guard.Press(t));
    EXPECT_EQ(taken, c.taken);
  }
}

TEST(PressGuardTest, AnotherWindowOrNewButtonsInFrontStartTheGrace) {
  PressGuard guard;
  guard.Shown(0, {"cmdnew", "cmdquit"}, 1000);
  EXPECT_TRUE(guard.Press(1600));
  guard.Shown(0, {"cmdnew", "cmdquit"}, 2000);  // the same as before: nothing new
  EXPECT_TRUE(guard.Press(2100));
  guard.Shown(0, {}, 3000);                     // the ending hides the buttons...
  guard.Shown(0, {"cmdnew", "cmdquit"}, 9000);  // ...and brings them back
  EXPECT_FALSE(guard.Press(9100));
  guard.Shown(1, {"cmdnew", "cmdquit"}, 12000);  // another window
  EXPECT_FALSE(guard.Press(12100));
}

TEST(PadFocusTest, EveryControlOfTheGamesWindowsCanBeReachedFromTheFirst) {
  Surfaces surfaces;
  Harness harness(HarnessOptions{}, surfaces);
  Ui& ui = harness.game().ui;
  // Every button a window can show: the message box's three at once.
  for (const char* b : {"yes", "no", "ok"}) ui[WindowId::msgbox][b].visible = true;
  for (int i = 0; i < kWindowCount; ++i) {
    const auto id = static_cast<WindowId>(i);
    const Window& w = ui[id];
    SCOPED_TRACE(w.name);
    const std::vector<std::string> targets = PadTargets(w);
    std::set<std::string> reached;
    std::vector<std::string> todo{PadFocus().On(w, id)};
    while (!todo.empty()) {
      const std::string at = todo.back();
      todo.pop_back();
      if (!reached.insert(at).second) continue;
      for (PadMove m : {PadMove::Up, PadMove::Down, PadMove::Left, PadMove::Right}) todo.push_back(PadStep(w, at, m));
    }
    EXPECT_EQ(reached, std::set<std::string>(targets.begin(), targets.end()));
  }
  EXPECT_EQ(PadTargets(ui[WindowId::Form2]).size(), 18u);  // 17 items and Go fishing!
}

}  // namespace
}  // namespace tw
