// A pretend game controller for tests: SDL's virtual device, which reaches
// the game through SDL's game-controller layer exactly as a real pad does.
// It is plugged in, pressed and pulled out by lines of text:
//   plug | unplug | press BUTTON | release BUTTON | axis AXIS VALUE
// with SDL's own names (a, b, y, start, dpleft, leftshoulder, leftx,
// lefttrigger, ...). Needs SDL's game-controller layer started (a GamePad).
#pragma once

#include <SDL_joystick.h>

#include <cstdio>
#include <string>

namespace tw {

class VirtualPad {
 public:
  VirtualPad() = default;
  ~VirtualPad();
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  // Runs one line; false (with the reason in `error`) for a line it does not take.
  bool Run(const std::string& line, std::string& error);
  bool Plugged() const { return joystick_ != nullptr; }

 private:
  void Unplug();

  SDL_Joystick* joystick_ = nullptr;
};

// The real program in a test run follows a script file: lines appended to
// it are run as they arrive, each once, one command each time the pad is read.
// Anything but a regular file of at most kMaxScriptBytes is named once on
// stderr and then ignored.
class VirtualPadScript {
 public:
  static constexpr long kMaxScriptBytes = 1L << 20;
  explicit VirtualPadScript(std::string path) : path_(std::move(path)) {}
  void Step();
  bool Plugged() const { return pad_.Plugged(); }

 private:
  std::string path_;
  long done_ = 0;  // bytes of the file already run
  bool ignored_ = false;
  VirtualPad pad_;
};

}  // namespace tw
