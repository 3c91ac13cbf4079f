// The boxes a frame repaints, as few as sensible.
#pragma once

#include <QRect>
#include <vector>

namespace tw {

// Joins neighbouring boxes while the box they make is mostly pixels they
// cover (at most half as much again, and a little): every box costs the
// window a copy of its own and the display a request of its own, and a frame's
// changes come row by row, a box a row. Every pixel of `boxes` lies in the
// boxes returned; empty boxes are dropped.
std::vector<QRect> FewerBoxes(std::vector<QRect> boxes);

}  // namespace tw
