/*
 * Reduces 256-colour indexes and RGB values to the text mode's sixteen colours. The first sixteen
 * indexes are only reordered; the others are turned into RGB and compared with the VGA's default
 * colours. The result also says whether the match was exact.
 */
#include "art/colour_mapping.h"

#include <initializer_list>

namespace arblex::art {
namespace {

// The VGA's default text colours, in text-mode order.
constexpr uint32_t vgaColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                     0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                     0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// The two orders swap bits 0 and 2 (red and blue), so 1 becomes 4 and 3 becomes 6, while 0, 2, 5
// and 7 stay.
constexpr uint8_t ansiToText[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int channel(uint32_t rgb, int shift) {
    return static_cast<int>(rgb >> shift & 0xFF);
}

uint32_t rgbOf256(int index) {
    if (index < 232) {
        static constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
        // Three base-6 digits, red first. Index 196 gives 180, digits 5, 0, 0, so 0xFF0000. The
        // caller has already handled indexes below 16, which would make this negative.
        const int cube = index - 16;
        return static_cast<uint32_t>(levels[cube / 36] << 16 | levels[cube / 6 % 6] << 8 |
                                     levels[cube % 6]);
    }
    // The grey ramp runs from 8 at index 232 to 238 at index 255.
    const auto grey = static_cast<uint32_t>(8 + 10 * (index - 232));
    return grey << 16 | grey << 8 | grey;
}

}  // namespace

MappedColour nearestTextColour(uint32_t rgb) {
    uint8_t best = 0;
    long bestDistance = -1;
    for (uint8_t c = 0; c < 16; ++c) {
        long distance = 0;
        for (int shift : {16, 8, 0}) {
            const long d = channel(rgb, shift) - channel(vgaColours[c], shift);
            distance += d * d;
        }
        // A negative distance means no candidate yet. The strict comparison leaves a tie with the
        // lower colour number.
        if (bestDistance < 0 || distance < bestDistance) best = c, bestDistance = distance;
    }
    return {best, bestDistance == 0};
}

MappedColour textColourOf256(int index) {
    if (index < 16) return {textColourOfAnsi(index), true};
    return nearestTextColour(rgbOf256(index));
}

uint8_t textColourOfAnsi(int ansi) {
    // Only the low three bits are reordered; bit 3, brightness, is carried over, so 9 becomes 12.
    return static_cast<uint8_t>(ansiToText[ansi & 7] | (ansi & 8));
}

}  // namespace arblex::art
