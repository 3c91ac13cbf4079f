#include "render/damage_boxes.h"

#include <algorithm>
#include <cstdint>

namespace tw {

namespace {

int64_t Area(const QRect& r) { return int64_t{r.width()} * r.height(); }

}  // namespace

std::vector<QRect> FewerBoxes(std::vector<QRect> boxes) {
  std::sort(boxes.begin(), boxes.end(), [](const QRect& a, const QRect& b) {
    return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
  });
  struct Joined {
    QRect box;
    int64_t covered;  // the pixels of the boxes joined in it (overlaps counted twice)
  };
  std::vector<Joined> joined;
  constexpr size_t kLookBack = 8;  // the boxes made last lie just above the next
  for (const QRect& box : boxes) {
    if (box.isEmpty()) continue;
    const int64_t area = Area(box);
    bool taken = false;
    for (size_t k = joined.size(); k > 0 && joined.size() - k < kLookBack && !taken; --k) {
      Joined& j = joined[k - 1];
      const QRect both = j.box.united(box);
      if (Area(both) <= (j.covered + area) * 3 / 2 + 256) {
        j.box = both;
        j.covered += area;
        taken = true;
      }
    }
    if (!taken) joined.push_back({box, area});
  }
  std::vector<QRect> out;
  out.reserve(joined.size());
  for (const Joined& j : joined) out.push_back(j.box);
  return out;
}

}  // namespace tw
