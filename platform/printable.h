#pragma once
// Text from outside the game (the command line, the environment, a script or
// a file) made safe to print on a terminal, one line of it.
#include <string>

namespace tw {

// Bytes outside printable ASCII, and the backslash, are shown as \xHH.
std::string Printable(const std::string& text);

}  // namespace tw
