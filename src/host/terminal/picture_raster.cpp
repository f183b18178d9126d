#include "host/terminal/picture_raster.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace arblex {

namespace {

// Pixels across one text column for rows of cellPixelsDown: the monitor's 4:3
// over 25 such rows, a whole multiple of 9 where one is within a sixteenth of
// it, never under 9 where a cell is that wide, never over a cell.
int columnPixels(int cellPixelsAcross, int cellPixelsDown) {
    const int shape = (cellPixelsDown * 5 + 6) / 12;  // 25 rows * 4/3 over 80 columns
    const int multiple = std::max(1, (shape + cellWidth / 2) / cellWidth) * cellWidth;
    int pixels = std::abs(multiple - shape) * 16 <= shape ? multiple : shape;
    pixels = std::max(pixels, std::min(cellWidth, cellPixelsAcross));
    return std::min(pixels, cellPixelsAcross);
}

}  // namespace

bool textRowsAreCellRows(const PictureArea& area) {
    const PixelRect& p = area.layout.picture;
    return p.height == textRows * area.cellHeight && p.y == 0;
}

PictureArea pictureArea(int cellPixelsAcross, int cellPixelsDown, int maxWidth, int maxHeight,
                        PictureFit fit) {
    PictureArea a{cellPixelsAcross,
                  cellPixelsDown,
                  textColumns * cellPixelsAcross,
                  textRows * cellPixelsDown,
                  {}};
    // A terminal that takes smaller images gets the picture in whole cells of them.
    if (maxWidth > 0 && maxWidth < a.width) a.width = maxWidth / a.cellWidth * a.cellWidth;
    if (maxHeight > 0 && maxHeight < a.height) a.height = maxHeight / a.cellHeight * a.cellHeight;
    a.column = (textColumns * a.cellWidth - a.width) / 2 / a.cellWidth;
    a.row = (textRows * a.cellHeight - a.height) / 2 / a.cellHeight;
    a.layout = layoutScreen(a.width, a.height, PixelShape::square);
    if (fit == PictureFit::rowsAreCells && !textRowsAreCellRows(a) &&
        a.height == textRows * a.cellHeight) {
        const int width =
            textColumns * std::min(columnPixels(a.cellWidth, a.cellHeight), a.width / textColumns);
        const int scale = std::max(1, width / screenWidth);
        a.layout = {scale, scale, {(a.width - width) / 2, 0, width, a.height}};
    }
    return a;
}

void rasterPicture(const VgaFont& font, const DisplaySnapshot& display, const PictureArea& area,
                   std::vector<uint8_t>& indices) {
    // The scan-out in colour indices, with the cursor as the window shows it
    // when its blink is on.
    std::vector<std::array<uint8_t, screenWidth>> screen(screenHeight);
    for (int row = 0; row < textRows; ++row) {
        for (int column = 0; column < textColumns; ++column) {
            const uint8_t* cell = display.textMemory + row * textColumns * 2 + column * 2;
            const uint8_t foreground = cell[1] & 15, background = (cell[1] >> 4) & 7;
            for (int line = 0; line < cellHeight; ++line) {
                uint16_t dots = cellDots(font, cell[0], line);
                const bool cursor = display.cursorVisible && display.cursorRow == row &&
                                    display.cursorColumn == column && line >= cursorFirstLine &&
                                    line <= cursorLastLine;
                uint8_t* out = &screen[row * cellHeight + line][column * cellWidth];
                for (int dot = 0; dot < cellWidth; ++dot)
                    out[dot] = cursor || (dots & (0x100 >> dot)) ? foreground : background;
            }
        }
    }
    indices.assign(static_cast<size_t>(area.width) * area.height, 0);
    const PixelRect& p = area.layout.picture;
    for (int y = 0; y < p.height; ++y) {
        // Nearest neighbour: whole multiples repeat each pixel, a smaller
        // area drops some.
        const uint8_t* source = screen[static_cast<long>(y) * screenHeight / p.height].data();
        uint8_t* out = &indices[static_cast<size_t>(p.y + y) * area.width + p.x];
        for (int x = 0; x < p.width; ++x)
            out[x] = source[static_cast<long>(x) * screenWidth / p.width];
    }
}

}  // namespace arblex
