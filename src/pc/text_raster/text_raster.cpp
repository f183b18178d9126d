/*
 * Turns text cells and a DAC into 32-bit pixels: one font line becomes nine dots, and each dot
 * picks its cell's foreground or background colour. rasterScreen resolves the palette once, paints
 * the 25 rows through rasterTextRows and then draws the cursor over them, so the cursor has to
 * come last. No state is kept between calls, and the caller provides the pixel buffer.
 */
#include "pc/text_raster/text_raster.h"

namespace arblex {
namespace {

constexpr int rowBytes = textColumns * 2;

bool repeatsEighthDot(uint8_t code) {
    return code >= 0xC0 && code <= 0xDF;
}

}  // namespace

TextColours textColours(const uint8_t* dac) {
    TextColours colours;
    for (uint8_t c = 0; c < 16; ++c) colours[c] = dacColour(dac, dacEntryOfColour(c));
    return colours;
}

uint16_t cellDots(const VgaFont& font, uint8_t code, int line) {
    uint16_t eight = font.glyphs[code][line];
    uint16_t ninth = repeatsEighthDot(code) ? (eight & 1) : 0;
    // A glyph line of FFh shifts to 1FEh; for code C4h the ninth dot makes it 1FFh, so
    // neighbouring cells join, while for 41h the last dot stays blank.
    return static_cast<uint16_t>(eight << 1 | ninth);
}

void rasterTextRows(const VgaFont& font, const uint8_t* cells, int rows, const TextColours& colours,
                    uint32_t* pixels, size_t pitch) {
    for (int row = 0; row < rows; ++row) {
        const uint8_t* rowCells = cells + static_cast<size_t>(row) * rowBytes;
        // The pitch counts pixels, not bytes: at a pitch of 720, row 1 starts 16 * 720 = 11520
        // pixels in.
        uint32_t* rowTop = pixels + static_cast<size_t>(row) * cellHeight * pitch;
        for (int column = 0; column < textColumns; ++column) {
            uint8_t code = rowCells[column * 2];
            uint8_t attribute = rowCells[column * 2 + 1];
            // Attribute 1Eh gives foreground 14 here and background 1 below.
            uint32_t foreground = colours[attribute & 15];
            // Bit 7 is a bright background, as with the VGA's blink bit off: no host blinks.
            uint32_t background = colours[attribute >> 4];
            uint32_t* cellTop = rowTop + column * cellWidth;
            for (int line = 0; line < cellHeight; ++line) {
                uint16_t dots = cellDots(font, code, line);
                uint32_t* out = cellTop + line * pitch;
                for (int dot = 0; dot < cellWidth; ++dot)
                    out[dot] = dots & (0x100 >> dot) ? foreground : background;
            }
        }
    }
}

void rasterScreen(const VgaFont& font, const DisplaySnapshot& display, uint32_t frame,
                  uint32_t* pixels, size_t pitch) {
    TextColours colours = textColours(display.dac);
    rasterTextRows(font, display.textMemory, textRows, colours, pixels, pitch);
    if (!display.cursorVisible || !cursorBlinkOn(frame)) return;
    // setCursorPosition stores any row and column, so a position off the screen is dropped here,
    // before it can index past the text page or the pixels.
    if (display.cursorRow >= textRows || display.cursorColumn >= textColumns) return;
    uint8_t attribute =
        display.textMemory[display.cursorRow * rowBytes + display.cursorColumn * 2 + 1];
    uint32_t* cellTop = pixels + static_cast<size_t>(display.cursorRow) * cellHeight * pitch +
                        display.cursorColumn * cellWidth;
    for (int line = cursorFirstLine; line <= cursorLastLine; ++line)
        for (int dot = 0; dot < cellWidth; ++dot)
            cellTop[line * pitch + dot] = colours[attribute & 15];
}

}  // namespace arblex
