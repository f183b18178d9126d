/*
 * Turns a window size into the picture's rect and its whole-number scales, in integer arithmetic.
 * The square shape uses one scale for both axes, and shrinks the picture to fit when not even
 * scale 1 does. The monitor shape fits a 4:3 rect first and takes each axis's scale from it.
 */
#include "pc/text_raster/screen_geometry.h"

#include <algorithm>

#include "pc/text_raster/text_raster.h"

namespace arblex {
namespace {

// The largest rect of aspect across:down that fits, centred.
PixelRect fit(int width, int height, int across, int down) {
    int w = width, h = height;
    // Cross-multiplying compares the two ratios without rounding. For 800x800 at 4:3, 2400 <= 3200
    // keeps the width, and the height becomes 800 * 3 / 4 = 600.
    if (static_cast<long>(width) * down <= static_cast<long>(height) * across)
        h = static_cast<int>(static_cast<long>(width) * down / across);
    else
        w = static_cast<int>(static_cast<long>(height) * across / down);
    return {(width - w) / 2, (height - h) / 2, w, h};
}

int scaleCovering(int size, int source) {
    // Rounds up so the scaled picture is at least the final size: 800 over 720 gives 2.
    return std::max(1, (size + source - 1) / source);
}

}  // namespace

ScreenLayout layoutScreen(int windowWidth, int windowHeight, PixelShape shape) {
    if (windowWidth <= 0 || windowHeight <= 0) return {1, 1, {0, 0, 0, 0}};
    if (shape == PixelShape::square) {
        int k = std::min(windowWidth / screenWidth, windowHeight / screenHeight);
        if (k == 0) return {1, 1, fit(windowWidth, windowHeight, screenWidth, screenHeight)};
        int w = screenWidth * k, h = screenHeight * k;
        return {k, k, {(windowWidth - w) / 2, (windowHeight - h) / 2, w, h}};
    }
    PixelRect picture = fit(windowWidth, windowHeight, 4, 3);
    return {scaleCovering(picture.width, screenWidth), scaleCovering(picture.height, screenHeight),
            picture};
}

}  // namespace arblex
