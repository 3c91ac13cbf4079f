#include "app/virtual_pad.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "platform/printable.h"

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
  if (ignored_) return;
  // Read as the sound files are: opened without waiting (a pipe with no
  // writer would hold the window), and only a regular file of a sane size,
  // checked once it is open. Not there yet is fine: a test writes it later.
  const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!regular || st.st_size > kMaxScriptBytes) {
    close(fd);
    ignored_ = true;
    std::fprintf(stderr, "tidewake: test pad: ignoring %s: %s\n", Printable(path_).c_str(),
                 regular ? "it is too large" : "it is not a regular file");
    return;
  }
  std::string text(static_cast<size_t>(std::max<off_t>(st.st_size - done_, 0)), '\0');
  const ssize_t got = text.empty() ? 0 : pread(fd, text.data(), text.size(), done_);
  close(fd);
  text.resize(static_cast<size_t>(std::max<ssize_t>(got, 0)));
  // Only whole lines: a line still being written waits for its end. One
  // command a step, so that SDL sees each state the script sets, and a press
  // written just before its release is a short tap rather than nothing.
  size_t at = 0;
  for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = text.substr(at, end - at);
    done_ += static_cast<long>(line.size()) + 1;
    std::string error;
    if (!pad_.Run(line, error)) std::fprintf(stderr, "tidewake: test pad: %s\n", Printable(error).c_str());
    if (!line.empty() && line[0] != '#') break;
  }
}

}  // namespace tw
