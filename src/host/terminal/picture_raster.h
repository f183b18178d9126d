// The window's raster of the text screen laid into the terminal's pixels for
// 80x25 cells: the 720x400 scan-out at the largest whole multiple that fits,
// centred with black around it as the window letterboxes it, every pixel an
// attribute colour 0..15 so that a fade changes the palette and no pixel.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/display_snapshot.h"
#include "pc/text_raster/screen_geometry.h"
#include "pc/text_raster/text_raster.h"

namespace arblex {

struct PictureArea {
    int cellWidth, cellHeight;  // pixels of one terminal cell
    int width, height;          // 80x25 cells of them, within the terminal's largest image
    ScreenLayout layout;        // the picture inside them
};

PictureArea pictureArea(int cellPixelsAcross, int cellPixelsDown, int maxWidth, int maxHeight);

// Colour indices, area.width a line; the letterbox is colour 0, which is
// black in the palette and which no fade changes.
void rasterPicture(const VgaFont& font, const DisplaySnapshot& display, const PictureArea& area,
                   std::vector<uint8_t>& indices);

}  // namespace arblex
