/*
 * Escapes text byte by byte: printable ASCII except the backslash passes through, and every other
 * byte becomes \xHH.
 */
#include "platform/printable.h"

#include <cstdio>

namespace tw {

std::string Printable(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += ch;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

}  // namespace tw
