/*
 * Renders text cells to 32-bit pixels and compares them, dot by dot, with the font's glyph bits,
 * the palette and the cursor state. One lazily loaded font serves the raster tests. The single-row
 * tests build a row of blank cells with one cell changed and turn it into pixels, while the cursor
 * and pitch tests draw a whole screen. A cell is a character byte followed by an attribute byte,
 * and covers nine dots across, the ninth derived from the code rather than stored in the glyph.
 */
#include "pc/text_raster/text_raster.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "picture/console_font.h"
#include "reader/palette.h"

namespace arblex {
namespace {

// Loaded on first use and kept for the later tests. A failed load is reported in whichever test
// asked first, and the default table stands in so the empty optional is not read.
const VgaFont& font() {
    static const VgaFont table = [] {
        std::string error;
        std::optional<VgaFont> f = loadVgaFont(error);
        EXPECT_TRUE(f) << error;
        return f.value_or(VgaFont{});
    }();
    return table;
}

// One row of 80 cells, all (32, 07h) but the given one.
std::vector<uint8_t> rowWith(int column, uint8_t code, uint8_t attribute) {
    std::vector<uint8_t> cells(textColumns * 2);
    for (int c = 0; c < textColumns; ++c) cells[c * 2] = 32, cells[c * 2 + 1] = 0x07;
    cells[column * 2] = code;
    cells[column * 2 + 1] = attribute;
    return cells;
}

std::vector<uint32_t> rasterRow(const std::vector<uint8_t>& cells, const uint8_t* dac) {
    // The fill is none of the colours the tests expect, so a pixel the rasteriser skips shows up
    // as a mismatch instead of passing as black.
    std::vector<uint32_t> pixels(screenWidth * cellHeight, 0xDEADBEEF);
    rasterTextRows(font(), cells.data(), 1, textColours(dac), pixels.data(), screenWidth);
    return pixels;
}

// Codes whose ninth dot copies the eighth, so that lines and blocks join their right-hand
// neighbour. DFh is the last inside; the shades B0h-B2h and the vertical line B3h fall outside.
bool repeatsEighth(uint8_t code) {
    return code >= 0xC0 && code <= 0xDF;
}

struct CellCase {
    const char* name;
    uint8_t code;
    uint8_t attribute;
    // The low four bits of the attribute pick it and the high four the background: 1Eh is colour
    // 14, yellow, on colour 1, blue.
    uint32_t foreground;  // as the monitor shows it through the target palette
    uint32_t background;
};

// Colour 6 is DAC entry 20 (42, 21, 0), the bright colours entries 56-63; bit 7
// of the attribute is a bright background (iCE colours), as the VGA shows it
// with its blink bit off.
const CellCase cellCases[] = {
    {"letter yellow on blue", 'A', 0x1E, 0xFFFF55, 0x0000AA},
    {"brown full block joins across the ninth column", 0xDB, 0x06, 0xAA5500, 0x000000},
    {"horizontal line continues into the ninth column", 0xC4, 0x4F, 0xFFFFFF, 0xAA0000},
    {"upper half block repeats its eighth column", 0xDF, 0x3A, 0x55FF55, 0x00AAAA},
    {"light shade keeps a blank ninth column", 0xB0, 0x71, 0x0000AA, 0xAAAAAA},
    {"vertical line outside C0h-DFh keeps it blank", 0xB3, 0x2D, 0xFF55FF, 0x00AA00},
    {"bit 7 gives a bright background", 0xB2, 0x9C, 0xFF5555, 0x5555FF},
    {"bit 7 on black is dark grey", 'x', 0x8F, 0xFFFFFF, 0x555555},
    {"dark grey on brown", 0x01, 0x68, 0x555555, 0xAA5500},
};

TEST(TextRaster, CellsShowTheFontInTheirColourPair) {
    // Away from both edges, so the dots just before and after the cell belong to real neighbours.
    constexpr int column = 37;
    for (const CellCase& c : cellCases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> pixels =
            rasterRow(rowWith(column, c.code, c.attribute), targetPalette.bytes);
        for (int line = 0; line < cellHeight; ++line) {
            uint8_t glyph = font().glyphs[c.code][line];
            // First dot of the cell on this line; bit 7 of the glyph byte is the leftmost dot.
            const uint32_t* dots = pixels.data() + line * screenWidth + column * cellWidth;
            for (int dot = 0; dot < 8; ++dot)
                ASSERT_EQ(dots[dot], glyph & (0x80 >> dot) ? c.foreground : c.background)
                    << "line " << line << " dot " << dot;
            // The eighth dot has just been checked against the glyph, so it can serve as the
            // reference here.
            uint32_t ninth = repeatsEighth(c.code) ? dots[7] : c.background;
            ASSERT_EQ(dots[8], ninth) << "line " << line;
            // The neighbours stay blank grey-on-black cells.
            ASSERT_EQ(dots[-1], 0x000000u);
            ASSERT_EQ(dots[9], 0x000000u);
        }
    }
}

TEST(TextRaster, FullBlockAndShadeCoverTheirCell) {
    std::vector<uint32_t> pixels = rasterRow(rowWith(0, 0xDB, 0x0F), targetPalette.bytes);
    for (int line = 0; line < cellHeight; ++line)
        for (int dot = 0; dot < cellWidth; ++dot)
            ASSERT_EQ(pixels[line * screenWidth + dot], 0xFFFFFFu) << line << "," << dot;

    // Light, medium and dark shade: more foreground dots each, none in the ninth column.
    int previous = 0;
    for (uint8_t code : {0xB0, 0xB1, 0xB2}) {
        pixels = rasterRow(rowWith(0, code, 0x0F), targetPalette.bytes);
        int lit = 0;
        for (int line = 0; line < cellHeight; ++line) {
            for (int dot = 0; dot < 8; ++dot) lit += pixels[line * screenWidth + dot] == 0xFFFFFF;
            EXPECT_EQ(pixels[line * screenWidth + 8], 0u);
        }
        // Strictly more each time; with a start of 0, even the light shade must light something.
        EXPECT_GT(lit, previous) << int(code);
        previous = lit;
    }
}

TEST(TextRaster, ColoursFollowTheDacThroughTheTextModeMapping) {
    // Entry 6 and entry 20 differ: colour 6 must come from 20. 6-bit to 8-bit as (v << 2) | (v >>
    // 4).
    uint8_t dac[768] = {};
    // Decoys: entries 6 and 9 hold only red, so using a colour number directly as a DAC index
    // would give FF0000h or 040000h. The right entries widen 21 to 84 | 1 = 55h and 42 to 168 | 2
    // = AAh.
    dac[6 * 3] = 63;
    dac[20 * 3 + 1] = 21;
    dac[57 * 3 + 2] = 42;
    dac[9 * 3] = 1;
    // 69h is colour 9 on colour 6. The full block shows only the foreground, the space further
    // down only the background.
    std::vector<uint32_t> pixels = rasterRow(rowWith(3, 0xDB, 0x69), dac);
    EXPECT_EQ(pixels[3 * cellWidth], 0x0000AAu);  // colour 9 from entry 57
    pixels = rasterRow(rowWith(3, 0x20, 0x69), dac);
    EXPECT_EQ(pixels[3 * cellWidth], 0x005500u);  // background 6 from entry 20
}

TEST(TextRaster, BuiltInFontHasEveryGlyphOnce) {
    const VgaFont* builtIn = builtInVgaFont();
    if (!builtIn) GTEST_SKIP() << "built without fonts-pc";
    // Only 00h, 20h and FFh are blank; every other code has a glyph of its own.
    std::set<std::array<uint8_t, glyphLines>> seen;
    for (int code = 0; code < 256; ++code) {
        bool blank = true;
        for (uint8_t line : builtIn->glyphs[code]) blank = blank && line == 0;
        EXPECT_EQ(blank, code == 0 || code == 32 || code == 255) << code;
        if (!blank) {
            EXPECT_TRUE(seen.insert(builtIn->glyphs[code]).second) << code;
        }
    }
    for (uint8_t line : builtIn->glyphs[0xDB]) EXPECT_EQ(line, 0xFF);
    for (int line = 0; line < glyphLines; ++line)
        EXPECT_EQ(builtIn->glyphs[0xB0][line], line % 2 ? 0x44 : 0x11) << line;
}

struct CursorCase {
    const char* name;
    bool visible;
    uint32_t frame;
    bool shows;
};

// The cursor is on for 8 frames of every 16: frame 16003 leaves remainder 3, so it shows.
const CursorCase cursorCases[] = {
    {"first frame of the period", true, 0, true},
    {"last frame on", true, 7, true},
    {"first frame off", true, 8, false},
    {"last frame off", true, 15, false},
    {"next period", true, 16, true},
    {"far on", true, 16 * 1000 + 3, true},
    {"hidden by the driver", false, 0, false},
};

TEST(TextRaster, CursorIsABlinkingUnderlineOnLines13And14) {
    std::vector<uint8_t> cells(textColumns * textRows * 2);
    for (size_t i = 0; i < cells.size(); i += 2) cells[i] = 'x', cells[i + 1] = 0x1E;
    // Bright green where the other cells have yellow, so a cursor coloured from the wrong cell
    // fails. The cell is the screen's bottom right corner, which also catches an underline running
    // past the edge.
    cells[(24 * 80 + 79) * 2 + 1] = 0x4A;  // the cursor takes this cell's foreground
    for (const CursorCase& c : cursorCases) {
        SCOPED_TRACE(c.name);
        DisplaySnapshot display{cells.data(), targetPalette.bytes, c.visible, 24, 79};
        std::vector<uint32_t> plain(screenWidth * screenHeight), shown(plain.size());
        // The same cells without a cursor are the reference for each pixel outside the underline.
        rasterTextRows(font(), cells.data(), textRows, textColours(targetPalette.bytes),
                       plain.data(), screenWidth);
        rasterScreen(font(), display, c.frame, shown.data(), screenWidth);
        for (int y = 0; y < screenHeight; ++y) {
            for (int x = 0; x < screenWidth; ++x) {
                bool underline = c.shows && x >= 79 * cellWidth && y >= 24 * cellHeight + 13 &&
                                 y <= 24 * cellHeight + 14;
                uint32_t want = underline ? 0x55FF55 : plain[y * screenWidth + x];
                ASSERT_EQ(shown[y * screenWidth + x], want) << x << "," << y;
            }
        }
    }
}

TEST(TextRaster, PitchLeavesTheRestOfEachLineAlone) {
    // DBh serves as both character and attribute: full blocks in colour 11, so no drawn pixel can
    // equal the 123456h marker.
    std::vector<uint8_t> cells(textColumns * textRows * 2, 0xDB);
    constexpr size_t pitch = screenWidth + 16;
    std::vector<uint32_t> pixels(pitch * screenHeight, 0x123456);
    DisplaySnapshot display{cells.data(), targetPalette.bytes, false, 0, 0};
    rasterScreen(font(), display, 0, pixels.data(), pitch);
    for (int y = 0; y < screenHeight; ++y) {
        EXPECT_NE(pixels[y * pitch + screenWidth - 1], 0x123456u);
        for (size_t x = screenWidth; x < pitch; ++x) ASSERT_EQ(pixels[y * pitch + x], 0x123456u);
    }
}

}  // namespace
}  // namespace arblex
