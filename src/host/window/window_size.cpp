#include "host/window/window_size.h"

#include <algorithm>

#include "pc/text_raster/text_raster.h"

namespace arblex {

WindowPlace chooseWindowPlace(PixelRect usable, PixelShape shape) {
    // Nine tenths, so that a title bar and borders fit too.
    const int roomW = std::max(1, usable.width * 9 / 10);
    const int roomH = std::max(1, usable.height * 9 / 10);
    const bool square = shape == PixelShape::square;
    // Width over height: 4:3 on the monitor, 720:400 with square pixels.
    const int aspectW = square ? screenWidth : 4, aspectH = square ? screenHeight : 3;
    auto widthFor = [&](int height) { return height * aspectW / aspectH; };
    int height = 0;
    const int lines = std::min(roomH, roomW * aspectH / aspectW) / screenHeight;
    if (lines >= 2 || (square && lines >= 1)) {
        height = lines * screenHeight;  // sharp: every scan line the same number of rows
    } else if (!square && widthFor(540) <= roomW && 540 <= roomH) {
        height = 540;  // 720x540, the picture at its natural 4:3 size
    } else if (lines >= 1) {
        height = screenHeight;
    } else {
        height = std::max(1, std::min(roomH, roomW * aspectH / aspectW));
    }
    const int width = widthFor(height);
    return {usable.x + (usable.width - width) / 2, usable.y + (usable.height - height) / 2, width,
            height};
}

}  // namespace arblex
