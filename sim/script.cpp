#include "sim/script.h"

#include <charconv>
#include <sstream>
#include <type_traits>

#include "game/game_state.h"
#include "screens/windows.h"

namespace tw {

namespace {

bool ParseLong(const std::string& text, long& out, long lo, long hi) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, out);
  return r.ec == std::errc() && r.ptr == end && out >= lo && out <= hi;
}

// "Form1.track(1)" -> a known window and a name; controls are checked when run.
bool SplitTarget(const std::string& target, bool controlRequired, std::string& why) {
  const auto dot = target.find('.');
  const std::string window = target.substr(0, dot);
  Ui ui;
  if (!ui.Find(window)) {
    why = "unknown window '" + window + "'";
    return false;
  }
  if (dot == std::string::npos || dot + 1 == target.size()) {
    if (controlRequired) {
      why = "expected WINDOW.CONTROL, got '" + target + "'";
      return false;
    }
  }
  return true;
}

}  // namespace

bool IsNumberField(const std::string& name) {
  bool found = false;
  GameState state;
  GameState::Visit(state, [&](const char* field, auto& value) {
    if (name == field && std::is_arithmetic_v<std::remove_reference_t<decltype(value)>>) found = true;
  });
  return found;
}

bool KeyByName(const std::string& name, Key& key) {
  for (const KeyNameRow& row : kKeyNameRows)
    if (name == row.name) {
      key = row.key;
      return true;
    }
  return false;
}

namespace {

// One line, without its end; false at the end of the input. A line longer
// than `most` is cut there and `tooLong` set, so that endless input cannot
// take all the memory.
bool ReadLine(std::istream& in, std::string& text, size_t most, bool& tooLong) {
  text.clear();
  tooLong = false;
  std::streambuf* buf = in.rdbuf();
  int c = buf->sbumpc();
  if (c == std::char_traits<char>::eof()) return false;
  for (; c != std::char_traits<char>::eof() && c != '\n'; c = buf->sbumpc()) {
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
  while (ReadLine(in, text, kMaxLineLength, tooLong)) {
    ++lineNo;
    if (tooLong) {
      error = {lineNo, "line longer than " + std::to_string(kMaxLineLength) + " characters"};
      return false;
    }
    if (lineNo > kMaxLines) {
      error = {lineNo, "script longer than " + std::to_string(kMaxLines) + " lines"};
      return false;
    }
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::istringstream words(text);
    Command c;
    c.line = lineNo;
    if (!(words >> c.verb) || c.verb[0] == '#') continue;
    for (std::string w; words >> w;) c.args.push_back(w);
    auto fail = [&](const std::string& why) {
      error = {lineNo, why};
      return false;
    };
    auto want = [&](size_t n) { return c.args.size() == n; };
    std::string why;
    const std::string& v = c.verb;
    if (v == "click") {
      if (!want(1)) return fail("click takes one WINDOW.CONTROL");
      if (!SplitTarget(c.args[0], true, why)) return fail(why);
    } else if (v == "hover") {
      if (!want(1)) return fail("hover takes WINDOW or WINDOW.CONTROL");
      if (!SplitTarget(c.args[0], false, why)) return fail(why);
    } else if (v == "check") {
      if (!want(2)) return fail("check takes WINDOW.CONTROL and 0 or 1");
      if (!SplitTarget(c.args[0], true, why)) return fail(why);
      if (!ParseLong(c.args[1], c.number, 0, 1)) return fail("check value must be 0 or 1, got '" + c.args[1] + "'");
    } else if (v == "close") {
      if (!want(1) || c.args[0].find('.') != std::string::npos) return fail("close takes one WINDOW");
      if (!SplitTarget(c.args[0], false, why)) return fail(why);
    } else if (v == "answer") {
      if (!want(1) || (c.args[0] != "yes" && c.args[0] != "no" && c.args[0] != "ok"))
        return fail("answer takes yes, no or ok");
    } else if (v == "down" || v == "up") {
      if (c.args.empty()) return fail(v + " takes one or more keys");
      for (const auto& k : c.args) {
        Key key;
        if (!KeyByName(k, key)) {
          std::string known;
          for (const KeyNameRow& row : kKeyNameRows) known += std::string(known.empty() ? "" : " ") + row.name;
          return fail("unknown key '" + k + "' (" + known + ")");
        }
      }
    } else if (v == "press") {
      if (!want(1) || c.args[0].size() != 1) return fail("press takes one character");
    } else if (v == "give") {
      if (!want(2)) return fail("give takes ITEM COUNT");
      if (!ParseLong(c.args[0], c.number2, 0, 16)) return fail("item must be 0..16, got '" + c.args[0] + "'");
      // A player owns at most one of each item and three depth charges.
      const long most = c.number2 == 8 ? 3 : 1;
      if (!ParseLong(c.args[1], c.number, 0, most))
        return fail("count of item " + c.args[0] + " must be 0.." + std::to_string(most) + ", got '" + c.args[1] + "'");
    } else if (v == "set") {
      if (!want(2)) return fail("set takes FIELD VALUE");
      if (!IsNumberField(c.args[0])) return fail("set: '" + c.args[0] + "' is not a number field of the game state");
      if (!ParseLong(c.args[1], c.number, -2147483648L, 4294967295L))
        return fail("set: value must be a whole number, got '" + c.args[1] + "'");
    } else if (v == "frames") {
      if (!want(1) || !ParseLong(c.args[0], c.number, 0, 100000000))
        return fail("frames takes a count from 0 to 100000000");
    } else if (v == "wait") {
      if (!want(1) || !ParseLong(c.args[0], c.number, 0, 4294967295L)) return fail("wait takes milliseconds");
    } else if (v == "snapshot") {
      if (!want(0)) return fail("snapshot takes no arguments");
    } else if (v == "dump") {
      if (!want(1)) return fail("dump takes a file name");
    } else {
      return fail("unknown command '" + v + "'");
    }
    out.push_back(c);
  }
  return true;
}

}  // namespace tw
