// The scenario tests' shortcuts, by name: what the harness's script reads
// without the rest of the game.
#pragma once

#include <cstddef>
#include <iterator>

namespace tw {

// The shortcuts a scenario test takes past minutes of play (the real
// program's test keys F8, F9 and F10, and the harness's `jump`): the clock
// about to run out, the target met with it, this trip the last one.
enum class TestJump { ClockOut, TargetMet, LastTrip };
struct TestJumpRow {
  TestJump jump;
  const char* name;
};
inline constexpr TestJumpRow kTestJumpRows[] = {
    {TestJump::ClockOut, "clock"}, {TestJump::TargetMet, "target"}, {TestJump::LastTrip, "last"}};
static_assert([] {
  for (size_t i = 0; i < std::size(kTestJumpRows); ++i)
    if (static_cast<size_t>(kTestJumpRows[i].jump) != i) return false;
  return true;
}());

}  // namespace tw
