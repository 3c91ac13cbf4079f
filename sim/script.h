// The harness's script: one command a line, checked whole before anything runs.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "platform/services.h"

namespace tw {

struct Command {
  int line = 0;
  std::string verb;
  std::vector<std::string> args;
  long number = 0;   // frames, wait, tick, give's count, check's value, set's value, jump's shortcut
  long number2 = 0;  // give's item
};

struct ScriptError {
  int line = 0;
  std::string reason;
};

// Limits on what a script may be, so that endless input is refused rather
// than read until memory runs out.
inline constexpr size_t kMaxLineLength = 4096;
inline constexpr int kMaxLines = 1000000;
inline constexpr size_t kMaxScriptBytes = 64u << 20;

// Parses a whole script. On the first bad line, returns false with its
// number and the reason.
bool ParseScript(std::istream& in, std::vector<Command>& out, ScriptError& error);

bool KeyByName(const std::string& name, Key& key);

// Whether `set` can write this field: a number at the top of the game state.
bool IsNumberField(const std::string& name);

// The values `set` takes for a number field: what a player's game can give it.
struct FieldRange {
  const char* name;
  double lo, hi;
};
// The range of a field, or null for a field without one.
const FieldRange* FindFieldRange(const std::string& name);
std::vector<FieldRange> FieldRanges();

enum class Verb {
  Click,
  Hover,
  Check,
  Close,
  Answer,
  Down,
  Up,
  Press,
  Jump,
  Give,
  Set,
  Frames,
  Wait,
  Tick,
  Pump,
  Snapshot,
  Dump
};

// A verb of the script: its name, and the reader that checks its arguments
// (false with the reason when they are wrong).
struct VerbRow {
  const char* name;
  Verb verb;
  bool (*read)(Command& c, std::string& why);
};

// The verb called `name`, or null.
const VerbRow* FindVerb(const std::string& name);

}  // namespace tw
