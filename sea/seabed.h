// The kinds of treasure and junk that lie on the seabed, one row each in
// catalogue order: everything that knows a kind by its name reads it here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tw {

struct SeabedKindRow {
  const char* name;  // also the catch message when it is landed
  const char* value;
  int16_t rarity, cellCol, cellRow;
  float weight;
  bool glints, small;
  bool junk;  // hooked with a dull knock rather than a ring
};

inline constexpr size_t kSeabedKindCount = 10;

// clang-format off
inline constexpr SeabedKindRow kSeabedKinds[kSeabedKindCount] = {
    {"Pearl", "750", 0, 9, 1, 1.0f, true, true, false},
    {"Rock", "5", 40, 9, 0, 1.6f, false, false, true},
    {"Chest", "250", 20, 9, 2, 1.6f, true, false, false},
    {"Golden ring", "300", 20, 9, 3, 0.8f, true, true, false},
    {"Silver ring", "200", 25, 9, 4, 0.8f, true, true, false},
    {"Old radio", "350", 5, 8, 3, 1.3f, false, false, false},
    {"Boot", "5", 20, 9, 5, 1.2f, false, false, true},
    {"Anchor", "5", 20, 8, 5, 2.2f, false, false, true},
    {"Ancient urn", "300", 10, 8, 4, 1.6f, false, false, false},
    {"Vader doll", "1", -50, 8, 6, 1.4f, false, false, false},
};
// clang-format on

// The pearl in the clam, and the toy doll that only ever lies there on purpose.
inline constexpr int kPearlKind = 0;
inline constexpr int kVaderDollKind = 9;

// The row of the kind called `name`, or null for anything else (a creature).
inline const SeabedKindRow* FindSeabedKind(const std::string& name) {
  for (const SeabedKindRow& row : kSeabedKinds)
    if (name == row.name) return &row;
  return nullptr;
}

inline bool IsVaderDoll(const std::string& name) { return name == kSeabedKinds[kVaderDollKind].name; }

}  // namespace tw
