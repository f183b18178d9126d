// The window's first size and place: the largest picture that fits the
// display's usable area with room to spare for the window's frame, preferring
// whole multiples of the 400 scan lines, never smaller than 720x540 where that
// fits, and always wholly on the screen.
#pragma once
#include "pc/text_raster/screen_geometry.h"

namespace arblex {

struct WindowPlace {
    int x, y, width, height;
    bool operator==(const WindowPlace&) const = default;
};

WindowPlace chooseWindowPlace(PixelRect usable, PixelShape shape);

}  // namespace arblex
