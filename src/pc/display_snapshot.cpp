/*
 * Maps attribute colours to DAC entries (14 gives 62) and entries to RGB.
 */
#include "pc/display_snapshot.h"

namespace arblex {

uint8_t dacEntryOfColour(uint8_t colour) {
    colour &= 15;
    if (colour == 6) return 20;
    if (colour >= 8) return static_cast<uint8_t>(colour + 48);
    return colour;
}

uint32_t dacColour(const uint8_t* dac, uint8_t entry) {
    // The top two bits also fill the bottom two, so 63 becomes 252 | 3 = 255.
    auto scale = [](uint8_t v) { return static_cast<uint32_t>(((v & 63) << 2) | ((v & 63) >> 4)); };
    const uint8_t* rgb = dac + entry * 3;
    return (scale(rgb[0]) << 16) | (scale(rgb[1]) << 8) | scale(rgb[2]);
}

}  // namespace arblex
