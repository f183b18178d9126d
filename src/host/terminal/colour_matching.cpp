/*
 * Maps 24-bit colours to palette indices and back by computing each palette entry instead of
 * storing a table. The searches measure squared distance to the colours that xterm256Colour() and
 * ansiColour() yield, so matching and display agree. Each search replaces its best only on a
 * strictly smaller distance, which settles ties.
 */
#include "host/terminal/colour_matching.h"

namespace arblex {
namespace {

constexpr int cubeLevels[6] = {0, 95, 135, 175, 215, 255};

int red(uint32_t rgb) {
    return static_cast<int>((rgb >> 16) & 0xFF);
}
int green(uint32_t rgb) {
    return static_cast<int>((rgb >> 8) & 0xFF);
}
int blue(uint32_t rgb) {
    return static_cast<int>(rgb & 0xFF);
}

int distance(uint32_t a, uint32_t b) {
    int dr = red(a) - red(b), dg = green(a) - green(b), db = blue(a) - blue(b);
    return dr * dr + dg * dg + db * db;
}

// Squared distance is a sum over components, so the nearest cube colour is
// the nearest level in each component.
int nearestCubeLevel(int v) {
    int best = 0;
    for (int k = 1; k < 6; ++k) {
        int d = v - cubeLevels[k], bestD = v - cubeLevels[best];
        // For 115, levels 95 and 135 are both 20 away, and the lower one stays.
        if (d * d < bestD * bestD) best = k;
    }
    return best;
}

uint32_t grey(int level) {
    auto v = static_cast<uint32_t>(level);
    return (v << 16) | (v << 8) | v;
}

}  // namespace

// The index must be at least 16, or the cube lookup goes below its table. Index 208 gives cube
// 192, levels 5, 2 and 0, hence 255, 135, 0.
uint32_t xterm256Colour(uint8_t index) {
    if (index >= 232) return grey(8 + 10 * (index - 232));
    int cube = index - 16;
    auto level = [](int k) { return static_cast<uint32_t>(cubeLevels[k]); };
    return (level(cube / 36) << 16) | (level(cube / 6 % 6) << 8) | level(cube % 6);
}

// For 0x808080 the cube offers 102 (135 in each component), but grey 244 is exactly 128 and wins.
uint8_t nearestXterm256(uint32_t rgb) {
    auto cube =
        static_cast<uint8_t>(16 + 36 * nearestCubeLevel(red(rgb)) +
                             6 * nearestCubeLevel(green(rgb)) + nearestCubeLevel(blue(rgb)));
    int greyStep = 0;
    for (int k = 1; k < 24; ++k) {
        if (distance(rgb, grey(8 + 10 * k)) < distance(rgb, grey(8 + 10 * greyStep))) greyStep = k;
    }
    auto greyIndex = static_cast<uint8_t>(232 + greyStep);
    return distance(rgb, xterm256Colour(greyIndex)) < distance(rgb, xterm256Colour(cube))
               ? greyIndex
               : cube;
}

uint32_t ansiColour(uint8_t index) {
    uint8_t text = ansiOfTextColour(index & 15);
    // The EGA rule of the default palette: 2/3 for the colour bits, 1/3 for intensity,
    // with brown (text colour 6) taking half green.
    uint32_t high = (text & 8) ? 0x55 : 0;
    uint32_t r = ((text & 4) ? 0xAA : 0) + high;
    // Only text colour 6 has its green halved: ANSI 3 becomes 0xAA5500, while its bright form,
    // ANSI 11, is 0xFFFF55.
    uint32_t g = ((text & 2) ? (text == 6 ? 0x55 : 0xAA) : 0) + high;
    uint32_t b = ((text & 1) ? 0xAA : 0) + high;
    return (r << 16) | (g << 8) | b;
}

// With a count of 8 the bright colours are out of reach, so 0xFFFFFF gives 7 instead of 15.
uint8_t nearestAnsi(uint32_t rgb, int count) {
    uint8_t best = 0;
    for (int k = 1; k < count; ++k) {
        auto index = static_cast<uint8_t>(k);
        if (distance(rgb, ansiColour(index)) < distance(rgb, ansiColour(best))) best = index;
    }
    return best;
}

}  // namespace arblex
