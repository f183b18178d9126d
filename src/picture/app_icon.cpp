#include "picture/app_icon.h"

#include <algorithm>

#include "content/stored_screens.h"
#include "pc/text_raster/text_raster.h"
#include "pc/vga_state.h"

namespace arblex {
namespace {

constexpr int logoRows = 9;  // the letters stand in the title screen's top nine rows
constexpr int logoHeight = logoRows * cellHeight;

struct Box {
    int left, top, right, bottom;  // right and bottom exclusive
};

bool columnLit(const std::vector<uint32_t>& logo, int x) {
    for (int y = 0; y < logoHeight; ++y)
        if (logo[static_cast<size_t>(y) * screenWidth + x] != 0) return true;
    return false;
}

// From the first lit pixel column to the next unlit one, and the lines lit within.
Box firstLetter(const std::vector<uint32_t>& logo) {
    Box box{0, logoHeight, screenWidth, 0};
    while (box.left < screenWidth && !columnLit(logo, box.left)) ++box.left;
    box.right = box.left;
    while (box.right < screenWidth && columnLit(logo, box.right)) ++box.right;
    for (int y = 0; y < logoHeight; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            if (logo[static_cast<size_t>(y) * screenWidth + x] == 0) continue;
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y + 1);
        }
    }
    return box;
}

}  // namespace

std::vector<uint32_t> appIcon(const VgaFont& font, int size) {
    // The title screen as it stands once faded in: the 64 EGA colours the
    // reader's fades end on, which the VGA itself holds at mode 3.
    uint8_t dac[dacBytes]{};
    loadEgaColours(dac);
    std::vector<uint32_t> logo(static_cast<size_t>(screenWidth) * logoHeight);
    rasterTextRows(font, menuScreen.cells, logoRows, textColours(dac), logo.data(), screenWidth);
    const Box letter = firstLetter(logo);
    // The square around the letter, with a margin of an eighth of its side.
    const int side = std::max(letter.right - letter.left, letter.bottom - letter.top) * 8 / 7 + 1;
    const int originX = (letter.left + letter.right - side) / 2;
    const int originY = (letter.top + letter.bottom - side) / 2;
    auto source = [&](int x, int y) -> uint32_t {
        x += originX;
        y += originY;
        if (x < letter.left || x >= letter.right || y < letter.top || y >= letter.bottom) return 0;
        return logo[static_cast<size_t>(y) * screenWidth + x];
    };
    // Each icon pixel averages the source pixels whose centres fall in it, or,
    // when enlarging, takes the one it falls in.
    std::vector<uint32_t> icon(static_cast<size_t>(size) * size);
    for (int iy = 0; iy < size; ++iy) {
        for (int ix = 0; ix < size; ++ix) {
            const int x0 = ix * side / size, x1 = std::max(x0 + 1, (ix + 1) * side / size);
            const int y0 = iy * side / size, y1 = std::max(y0 + 1, (iy + 1) * side / size);
            uint32_t r = 0, g = 0, b = 0, n = 0;
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x, ++n) {
                    const uint32_t p = source(x, y);
                    r += p >> 16;
                    g += p >> 8 & 255;
                    b += p & 255;
                }
            }
            icon[static_cast<size_t>(iy) * size + ix] = (r / n) << 16 | (g / n) << 8 | (b / n);
        }
    }
    return icon;
}

}  // namespace arblex
