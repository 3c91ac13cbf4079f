/*
 * Works out which controls of a window the pad can reach and where a push moves the focus among
 * them. PadTargets keeps the controls that Takes accepts and sorts them by top edge, then left
 * edge. PadStep scores every other target against the current one for one direction. PadFocus
 * keeps one focused name per WindowId and checks it against the current targets on each On call,
 * so Move always steps from a target that still exists.
 */
#include "app/pad_focus.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace tw {

namespace {

bool Takes(const std::string& name, const Control& c, const Window& w) {
  // A control whose top edge lies at or below the window's height is off the shown part, so it is
  // skipped even though it is visible and enabled.
  if (!c.visible || !c.enabled || c.y >= w.height) return false;
  switch (c.kind) {
    case Kind::Button:
    case Kind::Check: return true;
    // rfind from position 0 is a prefix test: only pictures named item(...) or track(...) count.
    case Kind::Picture: return name.rfind("item(", 0) == 0 || name.rfind("track(", 0) == 0;
    default: return false;
  }
}

}  // namespace

std::vector<std::string> PadTargets(const Window& w) {
  std::vector<std::string> names;
  for (const auto& [name, c] : w.controls)
    if (Takes(name, c, w)) names.push_back(name);
  // Every name came from w.controls, so Find never returns null here; stable_sort leaves controls
  // with the same top-left corner in the map's order.
  std::stable_sort(names.begin(), names.end(), [&w](const std::string& a, const std::string& b) {
    const Control& ca = *w.Find(a);
    const Control& cb = *w.Find(b);
    return ca.y != cb.y ? ca.y < cb.y : ca.x < cb.x;
  });
  return names;
}

std::string PadStep(const Window& w, const std::string& from, PadMove move) {
  const Control* start = w.Find(from);
  if (!start) return from;
  // Doubled centres keep the arithmetic in whole numbers.
  const int fx = 2 * start->x + start->w, fy = 2 * start->y + start->h;
  std::string best = from;
  long bestScore = std::numeric_limits<long>::max();
  for (const std::string& name : PadTargets(w)) {
    if (name == from) continue;
    const Control& c = *w.Find(name);
    const int dx = 2 * c.x + c.w - fx, dy = 2 * c.y + c.h - fy;
    int along = 0, across = 0;
    switch (move) {
      case PadMove::Up: along = -dy, across = dx; break;
      case PadMove::Down: along = dy, across = dx; break;
      case PadMove::Left: along = -dx, across = dy; break;
      case PadMove::Right: along = dx, across = dy; break;
    }
    // Only targets strictly ahead count, so a control level with the start never wins a push along
    // that axis.
    if (along <= 0) continue;
    // With doubled centres, a target straight below at dy=40 scores 40, while one at dx=30, dy=20
    // scores 20+60=80, so the one below wins.
    const long score = along + 2L * std::abs(across);
    if (score < bestScore) bestScore = score, best = name;
  }
  return best;
}

const std::string& PadFocus::On(const Window& w, WindowId id) {
  std::string& focus = focus_[static_cast<size_t>(id)];
  const std::vector<std::string> targets = PadTargets(w);
  if (std::find(targets.begin(), targets.end(), focus) != targets.end()) return focus;
  // A question opens on No and an item's dialog on CANCEL: the safe choice.
  const char* safe = id == WindowId::msgbox ? "no" : id == WindowId::Form3 ? "Command2" : "";
  if (std::find(targets.begin(), targets.end(), safe) != targets.end()) {
    focus = safe;
  } else {
    // With no targets the stored focus becomes empty, and On returns that empty name.
    focus = targets.empty() ? std::string() : targets.front();
  }
  return focus;
}

void PadFocus::Move(const Window& w, WindowId id, PadMove move) {
  const std::string from = On(w, id);
  // An empty focus means the window has no targets, so there is nothing to move.
  if (!from.empty()) focus_[static_cast<size_t>(id)] = PadStep(w, from, move);
}

}  // namespace tw
