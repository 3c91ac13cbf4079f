// What the game's windows show: for each window whether it is shown (and
// modal), its Tag and height, and the state of each of its controls. The game
// logic writes this model; the real windows and the harness only display it
// and report clicks, keys and check boxes back.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

namespace tw {

enum class Kind { Label, Button, Check, List, Picture, Shape };

struct Control {
  Kind kind = Kind::Label;
  int x = 0, y = 0, w = 0, h = 0;  // pixels within the window
  std::string caption;
  bool visible = true;
  bool enabled = true;
  bool border = false;             // a single-line border: the selected jukebox track
  int checked = 0;                 // check boxes: 1 ticked, 0 clear
  std::vector<std::string> lines;  // list boxes
  std::string picture;             // picture boxes: the name of the picture shown
};

enum class WindowId { splash, Form1, Form2, Form3, opts, about, msgbox };
inline constexpr int kWindowCount = 7;

struct Window {
  std::string name;
  bool visible = false;
  bool modal = false;
  bool loaded = false;
  std::string tag;
  std::string caption;  // title bar
  int width = 0;
  int height = 0;
  std::map<std::string, Control> controls;

  // Only the layouts make controls. Looking up a name the layout never made
  // is a fault in the code that asks: it throws std::logic_error naming both.
  Control& Add(const std::string& control, const Control& c);
  Control& operator[](const std::string& control);
  const Control& operator[](const std::string& control) const;
  // Null for a name the layout never made.
  Control* Find(const std::string& control);
  const Control* Find(const std::string& control) const;
};

// What a message box's answer leads to.
enum class MsgAction { None, SoundError, Restart, Quit, Shopkeeper };

class Ui {
 public:
  Ui();

  Window& operator[](WindowId id) { return windows_[static_cast<size_t>(id)]; }
  const Window& operator[](WindowId id) const { return windows_[static_cast<size_t>(id)]; }
  Window* Find(const std::string& name);
  const Window* Find(const std::string& name) const;

  // Showing a window puts it in front; hiding takes it out of the order.
  void Show(WindowId id, bool modal);
  void Hide(WindowId id);
  // Shown windows, front first.
  const std::vector<WindowId>& Order() const { return order_; }
  // The window that has the focus: the front one, if any is shown.
  bool HasFront() const { return !order_.empty(); }
  WindowId Front() const { return order_.front(); }
  // A modal window is shown: windows behind it take no clicks or keys.
  bool ModalShown() const;
  // Whether a click on this window reaches it (shown and not behind a modal one).
  bool Reachable(WindowId id) const;

  MsgAction pendingMsg = MsgAction::None;

 private:
  std::array<Window, kWindowCount> windows_;
  std::vector<WindowId> order_;
};

// "Text" read as a number, the way the title screen reads its mode: an empty
// or non-numeric text reads as 0.
int TagNumber(const std::string& text);

}  // namespace tw
