/*
 * Turns rows of text cells into an enlarged PNG. writePng asks the lambda for one output line at a
 * time, and the lambda draws a whole row of cells into a band only when that line enters a new
 * row.
 */
#include "picture/text_picture.h"

#include <vector>

#include "pc/text_raster/text_raster.h"
#include "picture/png_file.h"

namespace arblex {

bool writeTextPicture(const std::string& path, const VgaFont& font, const uint8_t* cells, int rows,
                      const uint8_t* dac, int scale, std::string& error) {
    if (rows <= 0 || scale <= 0) {
        error = "empty picture";
        return false;
    }
    TextColours colours = textColours(dac);
    // One row of cells at a time: an article can be hundreds of rows tall.
    std::vector<uint32_t> band(static_cast<size_t>(screenWidth) * cellHeight);
    // No row has the number -1, so the first line always fills the band.
    int bandRow = -1;
    PngShape shape{screenWidth * scale, rows * cellHeight * scale, monitorPixelsPerUnitX,
                   monitorPixelsPerUnitY};
    auto line = [&](int y, uint8_t* rgb) {
        int sourceLine = y / scale;
        int row = sourceLine / cellHeight;
        if (row != bandRow) {
            rasterTextRows(font, cells + static_cast<size_t>(row) * textColumns * 2, 1, colours,
                           band.data(), screenWidth);
            bandRow = row;
        }
        const uint32_t* pixels =
            band.data() + static_cast<size_t>(sourceLine % cellHeight) * screenWidth;
        for (int x = 0; x < screenWidth; ++x) {
            for (int k = 0; k < scale; ++k) {
                *rgb++ = static_cast<uint8_t>(pixels[x] >> 16);
                *rgb++ = static_cast<uint8_t>(pixels[x] >> 8);
                *rgb++ = static_cast<uint8_t>(pixels[x]);
            }
        }
    };
    return writePng(path, shape, line, error);
}

}  // namespace arblex
