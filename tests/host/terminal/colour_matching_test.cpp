/*
 * Checks how VGA colours are reduced to what a terminal can show: the 256-colour palette, or the
 * first 8 or 16 ANSI colours. DAC values of 6 bits per component are first widened to 8 bits by
 * dacColour, and the matchers then work on the packed result.
 */
#include "host/terminal/colour_matching.h"

#include <gtest/gtest.h>

#include "pc/display_snapshot.h"
#include "pc/vga.h"

namespace arblex {
namespace {

// Builds a palette of a single entry, so entry 0 is the colour asked for.
uint32_t fromDac(uint8_t r, uint8_t g, uint8_t b) {
    uint8_t dac[3] = {r, g, b};
    return dacColour(dac, 0);
}

struct To256 {
    const char* name;
    uint8_t r, g, b;  // 6-bit DAC components
    uint8_t index;
};

TEST(ColourMatching, DacColoursToTheNearestOfTheCubeAndTheGreys) {
    // The cube has levels 0, 95, 135, 175, 215 and 255 at index 16 + 36r + 6g + b; the greys are 8
    // + 10i at 232 + i. Brown widens to 170, 85, 0, which is nearest to levels 3, 1, 0: 16 + 108 +
    // 6 = 130. A component of 1 widens to 4, midway between 0 and 8.
    const To256 cases[] = {
        {"black is the cube's corner", 0, 0, 0, 16},
        {"white is the cube's far corner", 63, 63, 63, 231},
        {"light grey 170 is grey 168", 42, 42, 42, 248},
        {"dark grey 85 is grey 88", 21, 21, 21, 240},
        {"97 is nearer grey 98 than cube 95", 24, 24, 24, 241},
        {"a tie of black and grey 8 goes to the cube", 1, 1, 1, 16},
        {"8 is the first grey", 2, 2, 2, 232},
        {"243 is the last grey", 60, 60, 60, 255},
        {"red 170 is cube red 175", 42, 0, 0, 124},
        {"brown", 42, 21, 0, 130},
        {"light red", 63, 21, 21, 203},
        {"magenta edge", 63, 0, 63, 201},
        {"113 stays at cube level 95", 0, 0, 28, 17},
        {"117 goes to cube level 135", 0, 0, 29, 18},
    };
    for (const To256& c : cases) {
        EXPECT_EQ(nearestXterm256(fromDac(c.r, c.g, c.b)), c.index) << c.name;
    }
}

TEST(ColourMatching, AtTheDefaultPaletteEveryTextColourIsExactlyAnAnsiColour) {
    // Text order to ANSI order: blue and red, cyan and brown change places.
    const uint8_t ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    uint8_t dac[768] = {};
    loadEgaColours(dac);
    // The order change swaps bits 0 and 2 of the colour number, in the bright half too: 1 becomes
    // 4, and 11 becomes 14. Each colour must match its ANSI entry exactly and also be found again
    // by the nearest search.
    for (uint8_t c = 0; c < 16; ++c) {
        EXPECT_EQ(ansiOfTextColour(c), ansi[c]) << int{c};
        uint32_t rgb = dacColour(dac, dacEntryOfColour(c));
        EXPECT_EQ(ansiColour(ansi[c]), rgb) << int{c};
        EXPECT_EQ(nearestAnsi(rgb, 16), ansi[c]) << int{c};
    }
}

TEST(ColourMatching, AFadedColourTakesTheNearestAnsiColour) {
    struct Case {
        const char* name;
        uint8_t r, g, b;
        int count;
        uint8_t index;
    } cases[] = {
        {"light grey one step down", 41, 41, 41, 16, 7},
        {"grey 125 is nearer dark grey", 31, 31, 31, 16, 8},
        {"without bright backgrounds it is light grey", 31, 31, 31, 8, 7},
        {"nearly black", 3, 3, 3, 16, 0},
        {"white half way is light grey", 48, 48, 48, 16, 7},
        {"bright red faded to red", 45, 10, 10, 16, 1},
    };
    // The count limits the search to the first 8 or 16 colours. DAC 31 widens to 125, which is 40
    // from dark grey 85 and 45 from light grey 170, so the answer is 8 of 16 but 7 of 8.
    for (const Case& c : cases) {
        EXPECT_EQ(nearestAnsi(fromDac(c.r, c.g, c.b), c.count), c.index) << c.name;
    }
}

}  // namespace
}  // namespace arblex
