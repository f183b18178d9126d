/*
 * Draws the fixed help lines dot by dot into a pixel buffer sized to fit the longest of them, with
 * a margin all round.
 */
#include "host/window/help_panel.h"

#include <algorithm>
#include <cstring>

#include "pc/text_raster/text_raster.h"

namespace arblex {
namespace {

// Code page 437: 0x18 and 0x19 are the up and down arrows.
const char* const helpLines[] = {
    "\x18\x19 line, or the title     PgUp PgDn page    Enter read    Esc back",
    "wheel: 3 lines, or a title    click a title: read it   right/back: Esc",
    "F1 this list    F11 full screen    F12 screenshot    M sound off and on",
};
constexpr int margin = 4;
constexpr uint32_t ink = 0xFFAAAAAA, paper = 0xFF101010;

}  // namespace

HelpPicture drawHelpPanel(const VgaFont& font) {
    int columns = 0;
    // The text is one byte per character cell, so the byte count is the width in columns; UTF-8
    // text would break this.
    for (const char* line : helpLines)
        columns = std::max(columns, static_cast<int>(std::strlen(line)));
    const int lines = static_cast<int>(std::size(helpLines));
    HelpPicture panel;
    panel.width = columns * cellWidth + 2 * margin;
    // Three lines of 16 dots and two margins of 4 give 56.
    panel.height = lines * cellHeight + 2 * margin;
    panel.pixels.assign(static_cast<size_t>(panel.width) * panel.height, paper);
    for (int l = 0; l < lines; ++l) {
        const char* text = helpLines[l];
        for (int c = 0; text[c] != '\0'; ++c) {
            // Unsigned, so that a code above 127 cannot become a negative index where char is
            // signed.
            const auto code = static_cast<uint8_t>(text[c]);
            for (int y = 0; y < cellHeight; ++y) {
                const uint16_t dots = cellDots(font, code, y);
                for (int x = 0; x < cellWidth; ++x) {
                    // Nine dots a row, leftmost in bit 8: x = 0 tests 0x100 and x = 8 tests 0x001.
                    if ((dots & (0x100 >> x)) == 0) continue;
                    const int px = margin + c * cellWidth + x, py = margin + l * cellHeight + y;
                    panel.pixels[static_cast<size_t>(py) * panel.width + px] = ink;
                }
            }
        }
    }
    return panel;
}

}  // namespace arblex
