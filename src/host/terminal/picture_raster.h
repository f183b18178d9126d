// The window's raster of the text screen laid into the terminal's pixels for
// 80x25 cells: the 720x400 scan-out at the largest whole multiple that fits,
// centred with black around it as the window letterboxes it, every pixel an
// attribute colour 0..15 so that a fade changes the palette and no pixel.
// Where a terminal can move only whole cell rows and the whole multiple's
// text rows straddle them, each text row is instead one cell row high.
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
    // Whole cells left of and above the area, where the terminal's largest
    // image is smaller than 80x25 cells: the area centred in them.
    int column = 0, row = 0;
};

// wholeMultiple: pixel for pixel, letterboxed. rowsAreCells: where the whole
// multiple's rows are not the terminal's rows, every text row is one cell row
// (each of its 16 lines repeated or dropped alike) and the columns take the
// 4:3 of the VGA's monitor, at a whole multiple where one comes within a
// sixteenth of it, so that the terminal can scroll the picture's rows.
enum class PictureFit { wholeMultiple, rowsAreCells };

PictureArea pictureArea(int cellPixelsAcross, int cellPixelsDown, int maxWidth, int maxHeight,
                        PictureFit fit = PictureFit::wholeMultiple);

// Whether each text row of the picture is exactly one cell row of the terminal.
bool textRowsAreCellRows(const PictureArea& area);

// Colour indices, area.width a line; the letterbox is colour 0, which is
// black in the palette and which no fade changes.
void rasterPicture(const VgaFont& font, const DisplaySnapshot& display, const PictureArea& area,
                   std::vector<uint8_t>& indices);

}  // namespace arblex
