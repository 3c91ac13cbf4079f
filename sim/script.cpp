/*
 * Turns script text into checked commands. ParseScript reads one bounded line at a time, splits it
 * into words, finds the verb in kVerbs and calls that verb's reader, which checks the arguments
 * and stores any numbers in the command's number and number2. The first faulty line ends parsing
 * with its line number and reason. Readers resolve names through shared tables: windows through
 * Ui, keys through kKeyNameRows, jumps through kTestJumpRows, and `set` fields through both the
 * game state's field visit and kFieldRanges.
 */
#include "sim/script.h"

#include <charconv>
#include <iterator>
#include <sstream>
#include <type_traits>

#include "game/game_state.h"
#include "game/test_jumps.h"
#include "screens/windows.h"

namespace tw {

namespace {

// from_chars must use up the whole text, so "12x", "" and " 12" fail, and so does "+12", since
// from_chars takes no plus sign; a value past long's range fails through ec; lo and hi are
// inclusive.
bool ParseLong(const std::string& text, long& out, long lo, long hi) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, out);
  return r.ec == std::errc() && r.ptr == end && out >= lo && out <= hi;
}

// A range's end as a script would write it: whole, or with its fraction.
std::string Figure(double v) {
  // Whole values print with no fraction, so -32768 gives "-32768"; others go through the stream,
  // so 3.4 gives "3.4".
  if (v == static_cast<double>(static_cast<long>(v))) return std::to_string(static_cast<long>(v));
  std::ostringstream out;
  out << v;
  return out.str();
}

// "Form1.track(1)" -> a known window and a name; controls are checked when run.
bool SplitTarget(const std::string& target, bool controlRequired, std::string& why) {
  // With no dot, substr(0, npos) is the whole target, so "Form1" is looked up as a window.
  const auto dot = target.find('.');
  const std::string window = target.substr(0, dot);
  Ui ui;
  if (!ui.Find(window)) {
    why = "unknown window '" + window + "'";
    return false;
  }
  // A missing control ("Form1") and an empty one ("Form1.") are refused only when the verb needs a
  // control.
  if (dot == std::string::npos || dot + 1 == target.size()) {
    if (controlRequired) {
      why = "expected WINDOW.CONTROL, got '" + target + "'";
      return false;
    }
  }
  return true;
}

}  // namespace

// Visits every field of a default game state and matches only one whose type is arithmetic, so a
// field of another type with that name is not writable.
bool IsNumberField(const std::string& name) {
  bool found = false;
  GameState state;
  GameState::Visit(state, [&](const char* field, auto& value) {
    if (name == field && std::is_arithmetic_v<std::remove_reference_t<decltype(value)>>) found = true;
  });
  return found;
}

namespace {

// kTickMax is the largest 32-bit unsigned value; the position bounds reach one boat width past
// either side, half a field height above and half a field height below.
constexpr double kTickMax = 4294967295.0;  // millisecond ticks wrap: any value
constexpr double kLeft = -kBoatW, kRight = kFieldW + kBoatW, kTop = -kFieldH / 2.0, kBottom = kFieldH * 1.5;

// What a player's game can give each number field, a little widened where a
// field moves on its own: a `set` outside it would start play no player can
// meet (a boat two billion pixels off, a reel that never turns, money that
// overflows at the trip's end), so it is refused. One row a number field of
// the game state (a test holds the two lists together).
const FieldRange kFieldRanges[] = {
    {"money", 0, 10000000},  // with a trip's earnings, far from overflowing
    {"tripNumber", 0, 20},
    {"tripTarget", 0, 100000},
    {"tripEarnings", 0, 1000000},
    {"totalFish", 0, 10000},
    {"totalStuff", 0, 10000},
    {"tripClock", 0, 200},
    {"clockRunning", 0, 1},
    {"inputEnabled", 0, 1},
    {"paused", 0, 1},
    {"cashMessageTime", 0, 80},
    {"landedCash", 0, 20000},
    {"landedCount", 0, 100},
    {"musicStream", 0, kTickMax},  // a handle: the recording sound output takes any
    {"lastFrameTick", 0, kTickMax},
    {"waitStartTick", 0, kTickMax},
    {"lastClockTick", 0, kTickMax},
    {"loopActive", 0, 1},
    {"tripEndedInFrame", 0, 1},
    {"sequenceStep", 0, 16},
    {"sequenceWait", 0, 60000},
    {"dialogOverPause", 0, 1},
    {"hasActive", 0, 1},
    {"fishCount", 12, 22},
    {"seabedCount", 20, 50},
    {"keyLeft", -32768, 1},
    {"keyRight", -32768, 1},
    {"keySpace", -32768, 1},
    {"keyZ", -32768, 1},
    {"keyX", -32768, 1},
    {"keyEnter", -32768, 1},
    {"keyUp", -32768, 1},
    {"keyA", -32768, 1},
    {"keyS", -32768, 1},
    {"boatX", kLeft, kFieldW},
    {"boatY", 0, 200},
    {"boatSpeed", -20, 20},
    {"bobAngle", 0, 360},
    {"boatLift", 0, 6},
    {"engineMoving", 0, 1},
    {"shockTime", 0, 75},
    {"shockFrame", 0, 6},
    {"harpoonAngle", -90, 90},
    {"aimStep", 1, 3},
    {"harpoonSpeed", 12, 16},
    {"reelDivisor", 3.4, 6},
    {"harpoonX", kLeft, kRight},
    {"harpoonY", kTop, kBottom},
    {"tipX", kLeft, kRight},
    {"tipY", kTop, kBottom},
    {"harpoonDrag", 0, 100},
    {"reelLag", 0, 10},
    {"ropeAngle", -2, 2},
    {"ropeLength", 0, 1000},
    {"ropeSag", 0, 20},
    {"chargeFuse", 0, 110},
    {"chargeX", kLeft, kRight},
    {"chargeDrop", 0, kBottom},
    {"chargeAngle", 0, 1000000},
    {"chargeFrame", 0, 1},
    {"blastTime", 0, 25},
    {"blastX", kLeft - 100, kRight},
    {"blastY", kTop, kBottom},
    {"clamX", 50, 200},
    {"clamFrame", -1, 6},
    {"clamState", 0, 5},
    {"clamCount", 0, 1000},
    {"clamWait", 0, 400},
    {"clamTick", 0, kTickMax},
    {"talkRoll", 0, 998},
    {"waveScroll", 0, 64},
    {"waveFrame", 0, 8},
    {"waveStep", -1, 1},
    {"waveTick", 0, kTickMax},
    {"engineFrame", 0, 1},
    {"cashBubbleCol", -1, 100},
    {"cashBubbleRow", 0, 100},
    {"cashMessageAlpha", 0, 255},
    {"bannerWidth", 0, 160},
    {"bannerHold", 0, 40},
    {"bannerClosing", -1, 1},
};

}  // namespace

// Linear search that returns the first row with that name, or null.
const FieldRange* FindFieldRange(const std::string& name) {
  for (const FieldRange& row : kFieldRanges)
    if (name == row.name) return &row;
  return nullptr;
}

// A copy of the whole table, so callers can walk every row.
std::vector<FieldRange> FieldRanges() { return {std::begin(kFieldRanges), std::end(kFieldRanges)}; }

// On a miss, `key` is left as it was.
bool KeyByName(const std::string& name, Key& key) {
  for (const KeyNameRow& row : kKeyNameRows)
    if (name == row.name) {
      key = row.key;
      return true;
    }
  return false;
}

namespace {

// Every verb with what it takes: each reader checks a command's arguments,
// fills in its numbers, and on a fault says why.
bool Args(const Command& c, size_t n) { return c.args.size() == n; }

bool Fail(std::string& why, const std::string& reason) {
  why = reason;
  return false;
}

bool ReadClick(Command& c, std::string& why) {
  if (!Args(c, 1)) return Fail(why, "click takes one WINDOW.CONTROL");
  return SplitTarget(c.args[0], true, why);
}

bool ReadHover(Command& c, std::string& why) {
  if (!Args(c, 1)) return Fail(why, "hover takes WINDOW or WINDOW.CONTROL");
  return SplitTarget(c.args[0], false, why);
}

bool ReadCheck(Command& c, std::string& why) {
  if (!Args(c, 2)) return Fail(why, "check takes WINDOW.CONTROL and 0 or 1");
  if (!SplitTarget(c.args[0], true, why)) return false;
  // The value goes straight into c.number.
  if (!ParseLong(c.args[1], c.number, 0, 1)) return Fail(why, "check value must be 0 or 1, got '" + c.args[1] + "'");
  return true;
}

bool ReadClose(Command& c, std::string& why) {
  // Any dot is refused here, before SplitTarget, so "close Form1.x" and "close Form1." both fail.
  if (!Args(c, 1) || c.args[0].find('.') != std::string::npos) return Fail(why, "close takes one WINDOW");
  return SplitTarget(c.args[0], false, why);
}

bool ReadAnswer(Command& c, std::string& why) {
  // Nothing is stored; the word itself stays in args[0].
  if (!Args(c, 1) || (c.args[0] != "yes" && c.args[0] != "no" && c.args[0] != "ok"))
    return Fail(why, "answer takes yes, no or ok");
  return true;
}

bool ReadKeys(Command& c, std::string& why) {
  // Shared by `down` and `up`, so the message names whichever verb it was.
  if (c.args.empty()) return Fail(why, c.verb + " takes one or more keys");
  for (const auto& k : c.args) {
    Key key;
    if (!KeyByName(k, key)) {
      std::string message = "unknown key '" + k + "' (";
      for (const KeyNameRow& row : kKeyNameRows) {
        // Comparing the row's address with the table start leaves the first name without a leading
        // space.
        if (&row != kKeyNameRows) message += ' ';
        message += row.name;
      }
      message += ')';
      return Fail(why, message);
    }
  }
  return true;
}

bool ReadPress(Command& c, std::string& why) {
  // Exactly one byte: a character that takes several bytes in UTF-8 is refused.
  if (!Args(c, 1) || c.args[0].size() != 1) return Fail(why, "press takes one character");
  return true;
}

bool ReadJump(Command& c, std::string& why) {
  // c.number holds the table's jump value; a wrong argument count falls through to the same
  // message.
  if (Args(c, 1))
    for (const TestJumpRow& row : kTestJumpRows)
      if (c.args[0] == row.name) {
        c.number = static_cast<long>(row.jump);
        return true;
      }
  return Fail(why, "jump takes clock, target or last");
}

bool ReadGive(Command& c, std::string& why) {
  if (!Args(c, 2)) return Fail(why, "give takes ITEM COUNT");
  // The item is read first into number2, because the item decides the count's limit.
  if (!ParseLong(c.args[0], c.number2, 0, 16)) return Fail(why, "item must be 0..16, got '" + c.args[0] + "'");
  // A player owns at most one of each item and three depth charges.
  const long most = c.number2 == 8 ? 3 : 1;
  // For example, "give 8 3" passes with number 3, while "give 5 2" fails with "must be 0..1".
  if (!ParseLong(c.args[1], c.number, 0, most))
    return Fail(why,
                "count of item " + c.args[0] + " must be 0.." + std::to_string(most) + ", got '" + c.args[1] + "'");
  return true;
}

bool ReadSet(Command& c, std::string& why) {
  if (!Args(c, 2)) return Fail(why, "set takes FIELD VALUE");
  // A field must be both a number in the game state and a row of kFieldRanges; a name with only
  // one of the two is refused.
  const FieldRange* range = IsNumberField(c.args[0]) ? FindFieldRange(c.args[0]) : nullptr;
  if (!range) return Fail(why, "set: '" + c.args[0] + "' is not a number field of the game state");
  // The parse takes any value from the 32-bit signed minimum to the 32-bit unsigned maximum; the
  // field's own range then narrows it. For example, "set boatSpeed 25" fails with "(-20..20)", and
  // reelDivisor (3.4..6) can take only 4, 5 or 6.
  if (!ParseLong(c.args[1], c.number, -2147483648L, 4294967295L))
    return Fail(why, "set: value must be a whole number, got '" + c.args[1] + "'");
  if (static_cast<double>(c.number) < range->lo || static_cast<double>(c.number) > range->hi)
    return Fail(why, "set: " + c.args[0] + " " + c.args[1] + " is outside what a game can reach (" + Figure(range->lo) +
                         ".." + Figure(range->hi) + ")");
  return true;
}

bool ReadFrames(Command& c, std::string& why) {
  // Zero frames is allowed.
  if (!Args(c, 1) || !ParseLong(c.args[0], c.number, 0, 100000000))
    return Fail(why, "frames takes a count from 0 to 100000000");
  return true;
}

bool ReadWait(Command& c, std::string& why) {
  // Up to the largest 32-bit unsigned value, the same span as tick.
  if (!Args(c, 1) || !ParseLong(c.args[0], c.number, 0, 4294967295L)) return Fail(why, "wait takes milliseconds");
  return true;
}

bool ReadTick(Command& c, std::string& why) {
  if (!Args(c, 1) || !ParseLong(c.args[0], c.number, 0, 4294967295L))
    return Fail(why, "tick takes the counter's reading in milliseconds, 0 to 4294967295");
  return true;
}

bool ReadPump(Command& c, std::string& why) {
  if (!Args(c, 0)) return Fail(why, "pump takes no arguments");
  return true;
}

bool ReadSnapshot(Command& c, std::string& why) {
  if (!Args(c, 0)) return Fail(why, "snapshot takes no arguments");
  return true;
}

bool ReadDump(Command& c, std::string& why) {
  if (!Args(c, 1)) return Fail(why, "dump takes a file name");
  return true;
}

// Row order has no effect: FindVerb looks for an exact name.
const VerbRow kVerbs[] = {
    {"click", Verb::Click, ReadClick},    {"hover", Verb::Hover, ReadHover},
    {"check", Verb::Check, ReadCheck},    {"close", Verb::Close, ReadClose},
    {"answer", Verb::Answer, ReadAnswer}, {"down", Verb::Down, ReadKeys},
    {"up", Verb::Up, ReadKeys},           {"press", Verb::Press, ReadPress},
    {"jump", Verb::Jump, ReadJump},       {"give", Verb::Give, ReadGive},
    {"set", Verb::Set, ReadSet},          {"frames", Verb::Frames, ReadFrames},
    {"wait", Verb::Wait, ReadWait},       {"tick", Verb::Tick, ReadTick},
    {"pump", Verb::Pump, ReadPump},       {"snapshot", Verb::Snapshot, ReadSnapshot},
    {"dump", Verb::Dump, ReadDump},
};

}  // namespace

const VerbRow* FindVerb(const std::string& name) {
  for (const VerbRow& row : kVerbs)
    if (name == row.name) return &row;
  return nullptr;
}

namespace {

// One line, without its end; false at the end of the input. A line longer
// than `most` is cut there and `tooLong` set, so that endless input cannot
// take all the memory.
bool ReadLine(std::istream& in, std::string& text, size_t most, bool& tooLong) {
  // Reads through the stream buffer, so the istream's flags are not updated, and an exception from
  // the buffer passes to the caller.
  text.clear();
  tooLong = false;
  std::streambuf* buf = in.rdbuf();
  int c = buf->sbumpc();
  // False only when nothing is left, so a last line with no newline is still returned.
  if (c == std::char_traits<char>::eof()) return false;
  for (; c != std::char_traits<char>::eof() && c != '\n'; c = buf->sbumpc()) {
    // A line of exactly `most` characters passes; the next character ends the read, and that
    // character is dropped.
    if (text.size() == most) {
      tooLong = true;
      return true;
    }
    text += static_cast<char>(c);
  }
  return true;
}

}  // namespace

bool ParseScript(std::istream& in, std::vector<Command>& out, ScriptError& error) {
  std::string text;
  int lineNo = 0;
  bool tooLong = false;
  size_t bytes = 0;
  // On a bad line, `out` keeps the commands parsed before it.
  while (ReadLine(in, text, kMaxLineLength, tooLong)) {
    ++lineNo;
    // Each line counts one byte for its end, even the last line that may have none.
    bytes += text.size() + 1;
    // The byte total is checked before the length cut, so a script that passes its byte cap on an
    // overlong line reports the total.
    if (bytes > kMaxScriptBytes) {
      error = {lineNo, "script longer than " + std::to_string(kMaxScriptBytes) + " bytes"};
      return false;
    }
    if (tooLong) {
      error = {lineNo, "line longer than " + std::to_string(kMaxLineLength) + " characters"};
      return false;
    }
    if (lineNo > kMaxLines) {
      error = {lineNo, "script longer than " + std::to_string(kMaxLines) + " lines"};
      return false;
    }
    // Handles CRLF files: the word split would drop the '\r' anyway, but only once it is separated
    // from the last word by a space.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::istringstream words(text);
    Command c;
    c.line = lineNo;
    // Blank lines and lines whose first word starts with '#' are skipped but still counted; a '#'
    // later in the line is read as an argument.
    if (!(words >> c.verb) || c.verb[0] == '#') continue;
    for (std::string w; words >> w;) c.args.push_back(w);
    const VerbRow* row = FindVerb(c.verb);
    // Set before the lookup, so an unknown verb reports this message, while a reader overwrites it
    // with its own reason.
    std::string why = "unknown command '" + c.verb + "'";
    if (!row || !row->read(c, why)) {
      error = {lineNo, why};
      return false;
    }
    out.push_back(c);
  }
  return true;
}

}  // namespace tw
