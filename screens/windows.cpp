/*
 * Keeps each window's controls in a map keyed by name, and keeps the shown windows in a
 * front-first list that decides which windows take input. Ui's constructor names the seven windows
 * in WindowId order, so a lookup by name and indexing by id reach the same Window. Show moves a
 * window to the front and Hide removes it. Reachable walks the list from the front and stops at
 * the first modal window.
 */
#include "screens/windows.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace tw {

// Adding a name that already exists replaces that control.
Control& Window::Add(const std::string& control, const Control& c) { return controls[control] = c; }

Control& Window::operator[](const std::string& control) {
  // The non-const lookup goes through the const one, so both throw the same logic_error for an
  // unknown name.
  return const_cast<Control&>(static_cast<const Window&>(*this)[control]);
}

const Control& Window::operator[](const std::string& control) const {
  const auto it = controls.find(control);
  if (it == controls.end()) throw std::logic_error("window " + name + " has no control " + control);
  return it->second;
}

Control* Window::Find(const std::string& control) {
  const auto it = controls.find(control);
  return it == controls.end() ? nullptr : &it->second;
}

const Control* Window::Find(const std::string& control) const {
  const auto it = controls.find(control);
  return it == controls.end() ? nullptr : &it->second;
}

Ui::Ui() {
  const char* names[kWindowCount] = {"splash", "Form1", "Form2", "Form3", "opts", "about", "msgbox"};
  for (int i = 0; i < kWindowCount; ++i) windows_[static_cast<size_t>(i)].name = names[i];
}

Window* Ui::Find(const std::string& name) {
  for (auto& w : windows_)
    if (w.name == name) return &w;
  return nullptr;
}

const Window* Ui::Find(const std::string& name) const {
  for (const auto& w : windows_)
    if (w.name == name) return &w;
  return nullptr;
}

void Ui::Show(WindowId id, bool modal) {
  Window& w = (*this)[id];
  w.visible = true;
  w.modal = modal;
  // Removing the id before inserting it keeps each window in the order at most once, even when it
  // is shown again.
  order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
  order_.insert(order_.begin(), id);
}

void Ui::Hide(WindowId id) {
  Window& w = (*this)[id];
  w.visible = false;
  w.modal = false;
  order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
}

bool Ui::ModalShown() const {
  return std::any_of(order_.begin(), order_.end(), [this](WindowId id) { return (*this)[id].modal; });
}

// With the order {msgbox (modal), Form1}, Reachable(msgbox) is true and Reachable(Form1) is false.
// A hidden window is not in the order, so it is never reachable.
bool Ui::Reachable(WindowId id) const {
  for (WindowId w : order_) {
    if (w == id) return true;
    if ((*this)[w].modal) return false;
  }
  return false;
}

int TagNumber(const std::string& text) {
  // Leading blanks are skipped and the longest numeric prefix counts; "" or
  // "x" read as 0.
  const char* p = text.c_str();
  while (*p == ' ') ++p;
  // strtol also accepts a leading sign: "-3" reads as -3 and " 12ab" reads as 12.
  return static_cast<int>(std::strtol(p, nullptr, 10));
}

}  // namespace tw
