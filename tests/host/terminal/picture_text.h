// The text a picture in a terminal shows, read back glyph by glyph with the
// VGA font: each text cell's pixels on the test canvas, split into its two
// sixel registers (the attribute's colours), matched against every glyph.
// For tests that follow the program through screens they cannot see in cells.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "host/terminal/picture_raster.h"
#include "picture_decoder.h"

namespace arblex::test {

struct PictureCell {
    uint8_t code = ' ';       // the glyph; a blank where the cell is one colour
    int foreground = -1;      // its register, -1 for a blank
    uint32_t colour = 0;      // the foreground as shown, 0xRRGGBB
    uint32_t background = 0;  // and the background
};

class PictureText {
  public:
    explicit PictureText(const VgaFont& font);
    // The cell at (row, column) of the picture laid out as area says.
    PictureCell cell(const PictureCanvas& canvas, const PictureArea& area, int row,
                     int column) const;
    // A row's text, CP437 letters as ASCII and the rest as '?', trailing blanks dropped.
    std::string rowText(const PictureCanvas& canvas, const PictureArea& area, int row) const;

  private:
    std::map<std::array<uint16_t, cellHeight>, uint8_t> glyphs_;  // by their dots
};

}  // namespace arblex::test
