/*
 * Holds the game's angle and number-conversion helpers and the entry points through which a host
 * drives it. Each host event and each Pump holds an EventScope, and when the outermost one closes,
 * UpdateActivation runs the activation handlers for whichever window is then in front. Click and
 * SetCheck first ask ReachOf whether the control can be reached, and Click then hands the control
 * name to its window's handler. Pump steps a running timed sequence, then runs at most one frame
 * once a frame period has passed. NextWakeDelay tells the host how long it can sleep before Pump
 * has work.
 */
#include "game/game.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shop/items.h"

namespace tw {

namespace {

// Pump runs a frame only after this many milliseconds since the last one, about 40 frames a
// second; NextWakeDelay counts down to the same mark.
constexpr uint32_t kFramePeriod = 25;

}  // namespace

float SinDeg(float angle) { return static_cast<float>(std::sin(double(angle) * 3.1415926535 / 180.0)); }
float CosDeg(float angle) { return static_cast<float>(std::cos(double(angle) * 3.1415926535 / 180.0)); }

// Examples: 2.5 gives 2 and 3.5 gives 4; a NaN fails the first test and gives the minimum, and
// anything past the range is clamped to its end.
int32_t ToLong(double v) {
  const double r = std::nearbyint(v);  // the default rounding mode: halves to even
  if (!(r >= std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

// The 32-bit result is narrowed to 16 bits, so 40000 wraps to -25536.
int16_t ToInteger(double v) { return static_cast<int16_t>(ToLong(v)); }

// The floor is already whole, so ToLong only clamps it: -2.5 gives -3.
int32_t Floor(double v) { return ToLong(std::floor(v)); }

Game::Game(const Services& services) : services_(services) { BuildWindowLayouts(); }

// Each option reads a checkbox in the options window, and any nonzero state counts as on.
bool Game::SfxOn() const { return ui[WindowId::opts].Find("sfx_on")->checked != 0; }
bool Game::MusOn() const { return ui[WindowId::opts].Find("mus_on")->checked != 0; }
bool Game::TalkOn() const { return ui[WindowId::opts].Find("talk_on")->checked != 0; }
bool Game::AaOn() const { return ui[WindowId::opts].Find("aa_on")->checked != 0; }

void Game::ShowWindow(WindowId id, bool modal) {
  Window& w = ui[id];
  // The loaded flag makes LoadForm1 and LoadForm2 run only the first time their window is shown.
  if (!w.loaded) {
    w.loaded = true;
    if (id == WindowId::Form1) LoadForm1();
    if (id == WindowId::Form2) LoadForm2();
  }
  ui.Show(id, modal);
}

void Game::HideWindow(WindowId id) { ui.Hide(id); }

Game::EventScope::~EventScope() {
  // Only the outermost scope settles activation. The depth is raised again while the handlers run,
  // so any scope they open cannot reach zero and recurse.
  if (--game_.eventDepth_ == 0) {
    ++game_.eventDepth_;  // the handlers run as part of this event
    game_.UpdateActivation();
    --game_.eventDepth_;
  }
}

void Game::UpdateActivation() {
  // Handlers may show or hide windows themselves; settle until the front
  // window stays the same.
  for (int guard = 0; guard < 8; ++guard) {
    const bool has = ui.HasFront();
    // Splash is only a placeholder here and is read only when a window is in front.
    const WindowId front = has ? ui.Front() : WindowId::splash;
    if (has == s.hasActive && (!has || front == s.active)) return;
    // The old window is deactivated before the new one is activated; at most eight rounds run if
    // handlers keep changing the front.
    if (s.hasActive) {
      s.hasActive = false;
      if (s.active == WindowId::Form1) DeactivateForm1();
      if (s.active == WindowId::splash) DeactivateSplash();
    }
    if (has) {
      s.hasActive = true;
      s.active = front;
      if (front == WindowId::Form1) ActivateForm1();
      if (front == WindowId::splash) ActivateSplash();
      if (front == WindowId::Form2) ActivateForm2();
    }
  }
}

void Game::ShowMessage(const std::string& text, const std::string& title, bool yesNo, MsgAction action) {
  Window& box = ui[WindowId::msgbox];
  box.caption = title;
  box["text"].caption = text;
  box["yes"].visible = yesNo;
  box["no"].visible = yesNo;
  box["ok"].visible = !yesNo;
  // Showing a new box replaces any action still pending.
  ui.pendingMsg = action;
  ShowWindow(WindowId::msgbox, true);
}

bool Game::AnswerMessage(Answer answer) {
  EventScope event(*this);
  // The victory freeze refuses answers, just as it refuses clicks.
  if (!ui[WindowId::msgbox].visible || Frozen()) return false;
  const MsgAction action = ui.pendingMsg;
  ui.pendingMsg = MsgAction::None;
  HideWindow(WindowId::msgbox);
  // The game window's questions held the clock; a pause that was on before
  // keeps it until P.
  if ((action == MsgAction::Restart || action == MsgAction::Quit) && !s.paused) ReleaseClock();
  switch (action) {
    // A sound error ends the program whatever button answers it.
    case MsgAction::SoundError: quitRequested_ = true; break;
    case MsgAction::Restart:
      if (answer == Answer::Yes) Restart();
      break;
    case MsgAction::Quit:
      if (answer == Answer::Yes) QuitGame();
      break;
    case MsgAction::Shopkeeper: HideWindow(WindowId::Form3); break;
    case MsgAction::None: break;
  }
  return true;
}

Reach Game::ReachOf(const std::string& window, const std::string& control) const {
  // The checks run in order and the first failure is the reason given, so a frozen game reports
  // Frozen even for an unknown name.
  if (Frozen() || quitRequested_) return Reach::Frozen;
  const Window* w = ui.Find(window);
  if (!w) return Reach::Unknown;
  const Control* c = w->Find(control);
  if (!c) return Reach::Unknown;
  if (!w->visible) return Reach::WindowHidden;
  // The window's id comes from its offset from the splash entry, so the windows must sit in one
  // array in WindowId order.
  if (!ui.Reachable(static_cast<WindowId>(w - &ui[WindowId::splash]))) return Reach::BehindModal;
  if (!c->visible) return Reach::Hidden;
  if (!c->enabled) return Reach::Disabled;
  // A window cut shorter than its layout hides what lies below its edge.
  if (c->x >= w->width || c->y >= w->height || c->x + c->w <= 0 || c->y + c->h <= 0) return Reach::Outside;
  return Reach::Reached;
}

const char* ReachName(Reach r) {
  switch (r) {
    case Reach::Reached: return "reached";
    case Reach::Unknown: return "no such control";
    case Reach::Frozen: return "the game takes no events now";
    case Reach::WindowHidden: return "its window is not shown";
    case Reach::BehindModal: return "its window is behind a modal window";
    case Reach::Hidden: return "it is hidden";
    case Reach::Disabled: return "it is disabled";
    case Reach::Outside: return "it lies outside its window";
  }
  return "";
}

bool Game::Click(const std::string& window, const std::string& control) {
  EventScope event(*this);
  if (ReachOf(window, control) != Reach::Reached) return false;
  const auto id = static_cast<WindowId>(ui.Find(window) - &ui[WindowId::splash]);
  switch (id) {
    case WindowId::splash: ClickSplash(control); break;
    case WindowId::Form1: ClickForm1(control); break;
    case WindowId::Form2: ClickForm2(control); break;
    case WindowId::Form3: ClickForm3(control); break;
    case WindowId::opts: ClickOpts(control); break;
    case WindowId::about: ClickAbout(control); break;
    case WindowId::msgbox:
      // Yes and no map to their answers; any other msgbox control counts as OK.
      return AnswerMessage(control == "yes" ? Answer::Yes : control == "no" ? Answer::No : Answer::Ok);
  }
  return true;
}

bool Game::SetCheck(const std::string& window, const std::string& control, int value) {
  EventScope event(*this);
  if (ReachOf(window, control) != Reach::Reached) return false;
  Control& c = (*ui.Find(window))[control];
  if (c.kind != Kind::Check) return false;
  // Any nonzero value is stored as 1.
  c.checked = value != 0 ? 1 : 0;
  return true;
}

bool Game::Hover(const std::string& window, const std::string& control) {
  EventScope event(*this);
  if (Frozen()) return false;
  Window* w = ui.Find(window);
  // Nor does the mouse reach a window behind a modal one.
  if (!w || !w->visible || !ui.Reachable(static_cast<WindowId>(w - &ui[WindowId::splash]))) return false;
  if (w == &ui[WindowId::Form2]) {
    Window& shop = *w;
    // An empty control name means the mouse left the items, so the description is cleared.
    if (control.empty()) {
      shop["Label1"].caption.clear();
    } else if (control.rfind("item(", 0) == 0) {
      const int i = TagNumber(control.substr(5));
      const Control* c = shop.Find(control);
      // Only items 0 to 16 have titles, and an item that is not shown is refused.
      if (!c || !c->visible || i < 0 || i > 16) return false;
      std::string text = kShopTitles[i];
      // For example, owning two depth charges makes the title end in "(Already have 2 )".
      if (i == kDepthCharge && s.Count(kDepthCharge) >= 1)
        text += " (Already have " + std::to_string(s.Count(kDepthCharge)) + " )";
      shop["Label1"].caption = text;
    }
  }
  return true;
}

bool Game::InPlay() const {
  return !quitRequested_ && s.loopActive && !s.paused && s.sequence == Sequence::None && ui.HasFront() &&
         ui.Front() == WindowId::Form1;
}

bool Game::Pump() {
  EventScope event(*this);
  if (quitRequested_) return false;
  // The sequence is stepped before the frame checks, so a step that starts the victory freeze
  // stops this pass.
  if (s.sequence != Sequence::None) {
    StepSequence();
    if (Frozen()) return false;
  }
  if (!s.loopActive) return false;
  // A modal window holds the frame loop where it is until it closes.
  if (ui.ModalShown()) return false;
  if (s.paused) {
    // The loop stays off until RunFrameLoop is called again while not paused.
    s.loopActive = false;
    return false;
  }
  // RunFrame resets lastFrameTick itself, so a late frame does not bring extra frames to catch up.
  if (Elapsed(Now(), s.lastFrameTick) < kFramePeriod) return false;
  RunFrame();
  return true;
}

int Game::NextWakeDelay() {
  if (quitRequested_) return -1;
  int best = -1;
  // This keeps the smallest delay offered, so -1 survives only when nothing timed is running.
  auto consider = [&best](int ms) { best = best < 0 ? ms : std::min(best, ms); };
  if (s.sequence != Sequence::None) {
    const uint32_t gone = Elapsed(Now(), s.waitStartTick);
    // For example, a 500 ms wait started 320 ms ago gives 180.
    consider(gone >= s.sequenceWait ? 0 : static_cast<int>(s.sequenceWait - gone));
  }
  // These are Pump's own conditions. A pause asks for 0, so the next Pump can switch the loop off.
  if (s.loopActive && !ui.ModalShown() && !Frozen()) {
    if (s.paused) {
      consider(0);
    } else {
      const uint32_t gone = Elapsed(Now(), s.lastFrameTick);
      consider(gone >= kFramePeriod ? 0 : static_cast<int>(kFramePeriod - gone));
    }
  }
  return best;
}

std::string Game::MusicPath(const std::string& file) const { return services_.programFolder + "/music/" + file; }

}  // namespace tw
