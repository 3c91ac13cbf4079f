// The services the game asks of the platform. Each has a real
// implementation in the program and a test one in the harness and tests.
#pragma once

#include <cstdint>

namespace tw {

// The 32-bit millisecond tick counter. It wraps; elapsed times are unsigned
// differences of two readings, which stay right across the wrap.
class TickSource {
 public:
  virtual ~TickSource() = default;
  virtual uint32_t Now() = 0;
};

inline uint32_t Elapsed(uint32_t now, uint32_t since) { return now - since; }

enum class Key { Left, Right, Space, Z, X, Enter, Up, A, S };
inline constexpr int kKeyCount = static_cast<int>(Key::S) + 1;

// Every key with the name scripts and reports call it by, in the order of Key.
struct KeyNameRow {
  Key key;
  const char* name;
};
inline constexpr KeyNameRow kKeyNameRows[kKeyCount] = {
    {Key::Left, "left"},   {Key::Right, "right"}, {Key::Space, "space"}, {Key::Z, "z"}, {Key::X, "x"},
    {Key::Enter, "enter"}, {Key::Up, "up"},       {Key::A, "a"},         {Key::S, "s"},
};
inline constexpr const char* KeyName(Key key) { return kKeyNameRows[static_cast<int>(key)].name; }
static_assert([] {
  for (int i = 0; i < kKeyCount; ++i)
    if (static_cast<int>(kKeyNameRows[i].key) != i) return false;
  return true;
}());

// Whether a key is held, as of the window events already processed.
class KeyState {
 public:
  virtual ~KeyState() = default;
  virtual bool IsHeld(Key key) = 0;
};

// What the key-state query reports: negative while the key is held.
inline int32_t KeyStateValue(bool held) { return held ? -127 : 0; }

// Uniform random numbers in [0, 1).
class Random {
 public:
  virtual ~Random() = default;
  virtual double Rnd() = 0;
};

// The game's generator: seeded once, never re-seeded. The classic code
// re-seeded from the tick counter before many draws; within one millisecond
// that repeats the same numbers (six identical first fish, a seabed of one
// kind), so every such point simply takes the next number of one sequence.
class SeededRandom final : public Random {
 public:
  explicit SeededRandom(uint64_t seed) : state_(seed) {}
  double Rnd() override;

 private:
  uint64_t state_;
};

}  // namespace tw
