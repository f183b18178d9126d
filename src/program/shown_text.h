// Bytes from outside (a file's contents, a path, an argument) made safe to
// print on a terminal: control and non-ASCII bytes as \xNN, and anything
// longer than a limit cut, with its whole length said.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace arblex {

constexpr size_t shownTextLimit = 200;

// "\x1b]0;x" for ESC ] 0 ; x; past `limit` bytes: the first `limit`, then
// "... (N bytes)".
std::string shownText(std::string_view text, size_t limit = shownTextLimit);

// Only the control bytes removed (what a maker's text keeps in a file the
// kit writes): tabs become spaces, other bytes below 0x20 and 0x7F go.
std::string withoutControlBytes(std::string_view text);

}  // namespace arblex
