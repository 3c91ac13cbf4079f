/*
 * Opens the first game controller SDL finds and turns its raw buttons, stick and triggers into one
 * fixed set of pad buttons, reporting only their presses and releases. Poll drains SDL's event
 * queue, keeping buttons_ and axes_ for the open pad only, and after each event Derive compares
 * the derived set with held_ and appends every difference. Stick directions and the trigger use a
 * higher threshold to press than to release. PadKeys then turns held pad buttons into the game's
 * keys, counting a button only if it was pressed during play.
 */
#include "app/game_pad.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace tw {

namespace {

// A stick counts as pushed well past half way and as let go once it is back
// under a third: a thumb resting near the line does not flicker the aim.
constexpr int kStickPress = 16000;
constexpr int kStickRelease = 10000;
// The triggers use the same two thresholds: at 12000 the trigger stays held if it already was, but
// is not yet pressed if it was not.
constexpr int kTriggerPress = 16000;
constexpr int kTriggerRelease = 10000;

size_t Index(PadButton b) { return static_cast<size_t>(b); }

}  // namespace

GamePad::GamePad() {
  // The window system owns the program's signals; SDL would swallow them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // On failure started_ stays false, so Poll returns no changes and the destructor does not quit
  // the subsystem.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "tidewake: no game controllers: %s\n", SDL_GetError());
    return;
  }
  started_ = true;
  OpenFirst();
}

GamePad::~GamePad() {
  if (!started_) return;
  Close();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void GamePad::OpenFirst() {
  // The loop stops at the first device that opens as a controller; one that fails to open leaves
  // pad_ null, so the next one is tried.
  for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i) {
    if (!SDL_IsGameController(i)) continue;
    pad_ = SDL_GameControllerOpen(i);
  }
  if (!pad_) return;
  // Events are matched against this instance id, so another plugged-in pad is ignored.
  padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_));
  // A button already held as the pad is plugged in counts as pressed.
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
    buttons_[static_cast<size_t>(b)] = SDL_GameControllerGetButton(pad_, static_cast<SDL_GameControllerButton>(b)) != 0;
  for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
    axes_[static_cast<size_t>(a)] = SDL_GameControllerGetAxis(pad_, static_cast<SDL_GameControllerAxis>(a));
}

void GamePad::Close() {
  if (pad_) SDL_GameControllerClose(pad_);
  pad_ = nullptr;
  // Zeroing everything makes the next Derive report a release for each button that was held.
  padId_ = -1;
  buttons_.fill(false);
  axes_.fill(0);
}

std::vector<PadChange> GamePad::Poll() {
  std::vector<PadChange> changes;
  if (!started_) return changes;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_CONTROLLERDEVICEADDED:
        if (!pad_) OpenFirst();
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (pad_ && e.cdevice.which == padId_) {
          Close();
          // Releases for the lost pad are reported before OpenFirst loads another pad's current
          // state; buttons held on that pad then show up as presses at the next Derive.
          Derive(changes);
          OpenFirst();  // another pad still plugged in takes over
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (pad_ && e.cbutton.which == padId_ && e.cbutton.button < SDL_CONTROLLER_BUTTON_MAX)
          buttons_[e.cbutton.button] = e.type == SDL_CONTROLLERBUTTONDOWN;
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (pad_ && e.caxis.which == padId_ && e.caxis.axis < SDL_CONTROLLER_AXIS_MAX)
          axes_[e.caxis.axis] = e.caxis.value;
        break;
      default: break;
    }
    // Runs after every event, ignored ones included, so changes keep event order; a call with
    // nothing new adds nothing.
    Derive(changes);
  }
  return changes;
}

void GamePad::Derive(std::vector<PadChange>& changes) {
  auto button = [this](SDL_GameControllerButton b) { return buttons_[static_cast<size_t>(b)]; };
  auto pushed = [this](SDL_GameControllerAxis axis, int sign, PadButton b) {
    // The sign turns the wanted direction positive: for Up, a stick value of -20000 becomes 20000,
    // above kStickPress.
    const int v = axes_[static_cast<size_t>(axis)] * sign;
    return held_[Index(b)] ? v > kStickRelease : v > kStickPress;
  };
  PadButtons now{};
  now[Index(PadButton::Up)] =
      button(SDL_CONTROLLER_BUTTON_DPAD_UP) || pushed(SDL_CONTROLLER_AXIS_LEFTY, -1, PadButton::Up);
  now[Index(PadButton::Down)] =
      button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || pushed(SDL_CONTROLLER_AXIS_LEFTY, 1, PadButton::Down);
  now[Index(PadButton::Left)] =
      button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || pushed(SDL_CONTROLLER_AXIS_LEFTX, -1, PadButton::Left);
  now[Index(PadButton::Right)] =
      button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || pushed(SDL_CONTROLLER_AXIS_LEFTX, 1, PadButton::Right);
  now[Index(PadButton::A)] = button(SDL_CONTROLLER_BUTTON_A);
  now[Index(PadButton::B)] = button(SDL_CONTROLLER_BUTTON_B);
  now[Index(PadButton::Y)] = button(SDL_CONTROLLER_BUTTON_Y);
  now[Index(PadButton::Start)] = button(SDL_CONTROLLER_BUTTON_START);
  now[Index(PadButton::ShoulderL)] = button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  now[Index(PadButton::ShoulderR)] = button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  // The stronger trigger decides, so either one alone acts as Trigger.
  const int trigger = std::max(axes_[SDL_CONTROLLER_AXIS_TRIGGERLEFT], axes_[SDL_CONTROLLER_AXIS_TRIGGERRIGHT]);
  now[Index(PadButton::Trigger)] =
      held_[Index(PadButton::Trigger)] ? trigger > kTriggerRelease : trigger > kTriggerPress;
  for (size_t i = 0; i < now.size(); ++i)
    if (now[i] != held_[i]) changes.push_back({static_cast<PadButton>(i), now[i]});
  held_ = now;
}

// A press made outside play arms nothing, so the button counts only after it is pressed again
// during play; any release disarms it.
void PadKeys::Apply(const PadChange& change, bool inPlay) { armed_[Index(change.button)] = change.down && inPlay; }

std::array<bool, kKeyCount> PadKeys::Keys(const PadButtons& held) const {
  auto on = [&](PadButton b) { return armed_[Index(b)] && held[Index(b)]; };
  // The trigger needs no arming. It switches the shoulders from Z and X to A and S.
  const bool slow = held[Index(PadButton::Trigger)];
  std::array<bool, kKeyCount> keys{};
  auto set = [&keys](Key k, bool v) { keys[static_cast<size_t>(k)] = v; };
  set(Key::Left, on(PadButton::Left));
  set(Key::Right, on(PadButton::Right));
  set(Key::Space, on(PadButton::A));
  set(Key::Z, on(PadButton::ShoulderL) && !slow);
  set(Key::X, on(PadButton::ShoulderR) && !slow);
  set(Key::Enter, on(PadButton::B));
  set(Key::Up, on(PadButton::Y));
  set(Key::A, on(PadButton::ShoulderL) && slow);
  set(Key::S, on(PadButton::ShoulderR) && slow);
  return keys;
}

}  // namespace tw
