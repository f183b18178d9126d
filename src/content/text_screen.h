// The two shared display types: a screen of cells and a 6-bit palette.
#pragma once
#include <cstdint>

namespace arblex {

constexpr int screenColumns = 80;
constexpr int screenRows = 25;
constexpr int rowBytes = screenColumns * 2;  // character, attribute per cell

// 2000 cells row after row; the cell at (r, c) begins at byte 160 r + 2 c.
struct TextScreen {
    uint8_t cells[screenRows * rowBytes];
};
static_assert(sizeof(TextScreen) == 4000);

// 256 entries of red, green, blue, each 0..63.
struct Palette {
    uint8_t bytes[256 * 3];
};
static_assert(sizeof(Palette) == 768);

}  // namespace arblex
