// Colours beyond the text mode's sixteen, as the nearest of them.
#pragma once
#include <cstdint>

namespace arblex::art {

// A text-mode colour (0-15, blue = 1, red = 4) and whether it is exactly
// what was asked for.
struct MappedColour {
    uint8_t colour;
    bool exact;
};

// The nearest of the VGA's 16 default colours to 0xRRGGBB (in squared distance).
MappedColour nearestTextColour(uint32_t rgb);
// An xterm 256-colour index: 0-15 are the 16 colours themselves.
MappedColour textColourOf256(int index);
// ANSI colour order (red = 1, blue = 4) to the text mode's, for 0-15.
uint8_t textColourOfAnsi(int ansi);

}  // namespace arblex::art
