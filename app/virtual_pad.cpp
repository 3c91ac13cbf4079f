#include "app/virtual_pad.h"

#include <SDL.h>

#include <fstream>
#include <sstream>

namespace tw {

VirtualPad::~VirtualPad() { Unplug(); }

void VirtualPad::Unplug() {
  if (!joystick_) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
  SDL_JoystickClose(joystick_);
  joystick_ = nullptr;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == id) {
      SDL_JoystickDetachVirtual(i);
      break;
    }
  }
}

bool VirtualPad::Run(const std::string& line, std::string& error) {
  std::istringstream in(line);
  std::string verb, name;
  in >> verb;
  if (verb.empty() || verb[0] == '#') return true;
  if (verb == "plug") {
    if (joystick_) return true;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "TIDEWAKE test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    joystick_ = index < 0 ? nullptr : SDL_JoystickOpen(index);
    if (!joystick_) error = std::string("the virtual pad could not be plugged in: ") + SDL_GetError();
    return joystick_ != nullptr;
  }
  if (verb == "unplug") {
    Unplug();
    return true;
  }
  in >> name;
  if (!joystick_) {
    error = "no virtual pad is plugged in for \"" + line + "\"";
    return false;
  }
  if (verb == "press" || verb == "release") {
    const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
    if (b == SDL_CONTROLLER_BUTTON_INVALID) {
      error = "no pad button \"" + name + "\"";
      return false;
    }
    SDL_JoystickSetVirtualButton(joystick_, b, verb == "press" ? 1 : 0);
    return true;
  }
  if (verb == "axis") {
    const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
    int value = 0;
    if (a == SDL_CONTROLLER_AXIS_INVALID || !(in >> value) || value < -32768 || value > 32767) {
      error = "not a pad axis and value: \"" + line + "\"";
      return false;
    }
    SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(value));
    return true;
  }
  error = "not a pad command: \"" + line + "\"";
  return false;
}

void VirtualPadScript::Step() {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return;
  in.seekg(done_);
  std::string line;
  // Only whole lines: a line still being written waits for its end. One
  // command a step, so that SDL sees each state the script sets, and a press
  // written just before its release is a short tap rather than nothing.
  while (std::getline(in, line) && !in.eof()) {
    done_ += static_cast<long>(line.size()) + 1;
    std::string error;
    if (!pad_.Run(line, error)) std::fprintf(stderr, "tidewake: test pad: %s\n", error.c_str());
    if (!line.empty() && line[0] != '#') break;
  }
}

}  // namespace tw
