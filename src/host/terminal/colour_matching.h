// Which colour a terminal of fewer colours shows for a 24-bit one: the xterm
// 256-colour palette's cube and greys, and the 16 ANSI colours as the VGA's
// text colours are (the ANSI order swaps bits 0 and 2 of the text order).
#pragma once
#include <cstdint>

namespace arblex {

// 0xRRGGBB to the nearest of the 6x6x6 cube (16..231) and the 24 greys
// (232..255) by squared distance; a tie goes to the cube.
uint8_t nearestXterm256(uint32_t rgb);
// The 8-bit components of palette index 16..255.
uint32_t xterm256Colour(uint8_t index);

// Text colour 0..15 as its ANSI colour index 0..15, and back (the same swap).
constexpr uint8_t ansiOfTextColour(uint8_t colour) {
    return static_cast<uint8_t>((colour & 0b1010) | ((colour & 1) << 2) | ((colour >> 2) & 1));
}
// ANSI colour 0..15 in the VGA's default text colours.
uint32_t ansiColour(uint8_t index);
// 0xRRGGBB to the nearest ANSI colour among the first `count` (8 or 16); a tie
// goes to the lower index.
uint8_t nearestAnsi(uint32_t rgb, int count);

}  // namespace arblex
