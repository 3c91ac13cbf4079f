// libFuzzer on the harness's script parser: any bytes either parse or are
// refused with the number of a line that exists and a reason, and a script
// that parses reads back the same when written out again.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "sim/script.h"

namespace {

bool Same(const tw::Command& a, const tw::Command& b) {
  return a.verb == b.verb && a.args == b.args && a.number == b.number && a.number2 == b.number2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  std::vector<tw::Command> script;
  tw::ScriptError error;
  int lines = 0;
  std::istringstream count(text);
  for (std::string line; std::getline(count, line);) ++lines;
  if (!tw::ParseScript(in, script, error)) {
    if (error.line < 1 || error.line > lines || error.reason.empty()) __builtin_trap();
    return 0;
  }
  std::string written;
  int previous = 0;
  for (const tw::Command& c : script) {
    if (c.line <= previous || c.line > lines) __builtin_trap();
    previous = c.line;
    written += c.verb;
    for (const std::string& arg : c.args) written += ' ' + arg;
    written += '\n';
  }
  std::istringstream again(written);
  std::vector<tw::Command> reread;
  if (!tw::ParseScript(again, reread, error) || reread.size() != script.size()) __builtin_trap();
  for (size_t i = 0; i < script.size(); ++i)
    if (!Same(script[i], reread[i])) __builtin_trap();
  return 0;
}
