// The records' field lists: every field reaches the comparison of two
// states and the trace, and a changed field is named by its own path.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>

#include "game/trace.h"

namespace tw {
namespace {

// Changes a value so that any faithful writer must show it: the first field
// of a record, the first element of an array, a new element of a vector.
template <class T>
void Nudge(T& v) {
  if constexpr (Record<T>) {
    bool done = false;
    T::Visit(v, [&done](const char*, auto& field) {
      if (!done) Nudge(field);
      done = true;
    });
  } else if constexpr (std::is_same_v<T, bool>) {
    v = !v;
  } else if constexpr (std::is_arithmetic_v<T>) {
    v = static_cast<T>(v + 1);
  } else if constexpr (std::is_enum_v<T>) {
    v = static_cast<T>(static_cast<int>(v) + 1);
  } else if constexpr (std::is_same_v<T, std::string>) {
    v += "x";
  } else if constexpr (requires { v.has_value(); }) {
    v = v ? std::nullopt : std::optional<typename T::value_type>(typename T::value_type{});
  } else if constexpr (requires { v.emplace_back(); }) {
    v.emplace_back();
  } else {
    Nudge(v[0]);
  }
}

TEST(TraceFields, EachFieldOfTheStateIsComparedAndNamedByItsOwnPath) {
  const GameState fresh;
  int fields = 0;
  GameState::Visit(fresh, [&](const char* name, const auto&) {
    const std::string key = name;
    GameState changed = fresh;
    // The same field of the copy, found by its place in the list.
    int index = 0;
    const int wanted = fields;
    GameState::Visit(changed, [&](const char*, auto& field) {
      if (index++ == wanted) Nudge(field);
    });
    ++fields;
    EXPECT_FALSE(changed == fresh) << key;
    const auto differ = DifferingFields(fresh, changed);
    EXPECT_FALSE(differ.empty()) << key << " changed but no field differs";
    for (const std::string& path : differ)
      EXPECT_TRUE(path == key || path.rfind(key + '.', 0) == 0 || path.rfind(key + '[', 0) == 0)
          << key << " changed, yet " << path << " differs";
    // Either way round, the same fields (a list grown names its new entries).
    std::vector<std::string> forth = differ, back = DifferingFields(changed, fresh);
    std::sort(forth.begin(), forth.end());
    std::sort(back.begin(), back.end());
    EXPECT_EQ(back, forth) << key;
    GameState copy = changed;
    EXPECT_TRUE(DifferingFields(copy, changed).empty()) << key;
  });
  EXPECT_GT(fields, 0);
}

TEST(TraceFields, FloatsAreWrittenExactlyAndEveryListGivesItsLength) {
  GameState s;
  s.boatX = 0.1f + 0.2f;
  s.fishPool.resize(2);
  s.fishPool[1].waveLength = 1e-7f;
  s.clockHeld = 250;
  TraceFields fields;
  FlattenState(s, fields);
  auto value = [&fields](const std::string& key) {
    for (const auto& f : fields)
      if (f.key == key) return f.value;
    return std::string("(none)");
  };
  EXPECT_EQ(std::stof(value("boatX")), s.boatX);
  EXPECT_EQ(value("boatX"), "0.3");  // the shortest text that reads back the same
  EXPECT_EQ(std::stof(value("fishPool[1].waveLength")), 1e-7f);
  EXPECT_EQ(value("fishPool.size"), "2");
  EXPECT_EQ(value("bubbles.size"), "1");
  EXPECT_EQ(value("cellWidth[1]"), "160");
  EXPECT_EQ(value("inventory[16].price"), "0");
  EXPECT_EQ(value("clockHeld"), "250");
  EXPECT_EQ(value("harpoonState"), "\"idle\"");
  EXPECT_EQ(value("sequence"), "\"none\"");
  EXPECT_EQ(value("active"), "\"splash\"");
}

}  // namespace
}  // namespace tw
