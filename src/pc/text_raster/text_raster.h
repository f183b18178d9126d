// The VGA's scan-out in 80x25 text mode: text memory, the DAC and the cursor
// turned into the 720x400 pixels the monitor shows. Pixels are 0xRRGGBB.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/display_snapshot.h"
#include "pc/text_raster/vga_font.h"

namespace arblex {

constexpr int cellWidth = 9;
constexpr int cellHeight = glyphLines;
constexpr int textColumns = 80;
constexpr int textRows = 25;
constexpr int screenWidth = textColumns * cellWidth;  // 720
constexpr int screenHeight = textRows * cellHeight;   // 400
constexpr int cursorFirstLine = 13;                   // the underline mode 3 sets
constexpr int cursorLastLine = 14;
constexpr uint32_t cursorBlinkFrames = 16;  // 8 frames on, 8 off

using TextColours = std::array<uint32_t, 16>;

// The 16 attribute colours as the DAC shows them now.
TextColours textColours(const uint8_t* dac);

// One scan line of a cell, bit 8 the leftmost of its nine dots. The ninth dot is
// blank except for the line-graphics codes C0h-DFh, which repeat the eighth.
uint16_t cellDots(const VgaFont& font, uint8_t code, int line);

// Paints `rows` rows of 80 cells (160 bytes a row) from the top of `pixels`,
// 720 pixels a line, `pitch` pixels from one line to the next.
void rasterTextRows(const VgaFont& font, const uint8_t* cells, int rows, const TextColours& colours,
                    uint32_t* pixels, size_t pitch);

// Whether the cursor shows in the given frame (counted in retraces).
constexpr bool cursorBlinkOn(uint32_t frame) {
    return frame % cursorBlinkFrames < cursorBlinkFrames / 2;
}

// The whole screen as the monitor shows it in the given frame, the cursor in
// the foreground colour of the cell under it.
void rasterScreen(const VgaFont& font, const DisplaySnapshot& display, uint32_t frame,
                  uint32_t* pixels, size_t pitch);

}  // namespace arblex
