// Where the 720x400 text screen goes in a window of any size. The monitor shows
// 720x400 at 4:3, so cells are taller than wide. The picture is scaled by whole
// numbers with nearest-neighbour first (at least the final size, so pixels stay
// sharp), then stretched smoothly into the letterboxed rect.
#pragma once

namespace arblex {

struct PixelRect {
    int x, y, width, height;
    bool operator==(const PixelRect&) const = default;
};

enum class PixelShape {
    monitor,  // 720x400 at 4:3
    square,   // 720x400 as it is, by whole-number scales while the window allows
};

struct ScreenLayout {
    int scaleX, scaleY;  // nearest-neighbour scale of the 720x400 picture, 1 or more
    PixelRect picture;   // the smooth stretch's target inside the window; the rest is black
    bool operator==(const ScreenLayout&) const = default;
};

ScreenLayout layoutScreen(int windowWidth, int windowHeight, PixelShape shape);

}  // namespace arblex
