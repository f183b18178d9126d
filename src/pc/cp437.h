// Code page 437, the VGA's character set, to Unicode and back.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace arblex {

extern const std::array<char32_t, 256> cp437ToUnicode;
// Appends the UTF-8 form of a code point of the Basic Multilingual Plane.
void appendUtf8(std::string& out, char32_t u);
// The UTF-8 bytes that show the code's glyph.
std::string cp437Utf8(uint8_t code);
// The code whose glyph is u, or -1 when code page 437 has none.
int unicodeToCp437(char32_t u);

}  // namespace arblex
