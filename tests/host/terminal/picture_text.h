// The text a picture in a terminal shows, read back glyph by glyph with the
// VGA font: each text cell's pixels on the test canvas, split into its two
// sixel registers (the attribute's colours), matched against every glyph.
// For tests that follow the program through screens they cannot see in cells.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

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

// The program's sixel picture (its text rows the terminal's rows) as a
// terminal with cells of these pixels shows it, fed from its output as that
// grows, and its text read back: from the start, or from the first erase
// after a point in the output.
class ShownPicture {
  public:
    ShownPicture(const VgaFont& font, int cellWidth, int cellHeight,
                 std::optional<size_t> erasedAfter = std::nullopt);
    // Takes the output up to its last whole string (the next starts a sequence).
    void update(const std::string& output);
    std::string row(int r) const { return text_.rowText(canvas_, area_, r); }
    std::vector<std::string> rows() const;
    // The first letter of a row from column on, with its colours as shown.
    PictureCell firstLetter(int r, int column) const;
    // At the menu, fully faded in, the highlight on the title at row.
    bool menuAt(int row) const;
    // The middle of text cell (row, column) in the terminal's pixels, from 0.
    int xOf(int column) const;
    int yOf(int row) const;
    const PictureArea& area() const { return area_; }
    // As a terminal that scrolls after an image ending on its last row (xterm).
    void scrollAfterImagesOnTheLastRow() { canvas_.scrollAfterImagesOnTheLastRow(); }

  private:
    PictureArea area_;
    PictureCanvas canvas_;
    PictureText text_;
    std::optional<size_t> erasedAfter_;
    size_t fed_ = 0;
};

}  // namespace arblex::test
