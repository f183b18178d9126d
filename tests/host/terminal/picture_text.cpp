/*
 * Turns the pixels of a decoded sixel picture back into text by looking up each cell's dot pattern
 * among the font's glyphs. ShownPicture::update passes finished stretches of the terminal output
 * to the canvas, and the reading methods see only what it has fed so far, so it has to run before
 * them. They all end in PictureText::cell, which samples one pixel per scan-out dot and searches
 * the map filled by the constructor. xOf and yOf need only the layout.
 */
#include "picture_text.h"

#include <set>

namespace arblex::test {

PictureText::PictureText(const VgaFont& font) {
    // From the last code down, so that the lowest code keeps a shared shape.
    for (int code = 255; code >= 0; --code) {
        std::array<uint16_t, cellHeight> dots{};
        for (int line = 0; line < cellHeight; ++line)
            dots[line] = cellDots(font, static_cast<uint8_t>(code), line);
        glyphs_[dots] = static_cast<uint8_t>(code);
    }
}

PictureCell PictureText::cell(const PictureCanvas& canvas, const PictureArea& area, int row,
                              int column) const {
    // The first picture pixel of each scan-out dot, as the nearest-neighbour
    // scaling chose them.
    const PixelRect& p = area.layout.picture;
    std::array<std::array<int, cellWidth>, cellHeight> registers{};
    std::array<std::array<uint32_t, cellWidth>, cellHeight> colours{};
    std::set<int> seen;
    for (int line = 0; line < cellHeight; ++line) {
        const long sy = row * cellHeight + line, sx0 = column * cellWidth;
        const int y = p.y + static_cast<int>((sy * p.height + screenHeight - 1) / screenHeight);
        for (int dot = 0; dot < cellWidth; ++dot) {
            const int x =
                p.x + static_cast<int>(((sx0 + dot) * p.width + screenWidth - 1) / screenWidth);
            registers[line][dot] = canvas.indexAt(x, y);
            colours[line][dot] = canvas.at(x, y);
            seen.insert(registers[line][dot]);
        }
    }
    PictureCell cell;
    // A cell in one register, in more than two, or with any dot at -1 comes back as the default
    // blank.
    if (seen.size() != 2 || seen.count(-1) != 0) return cell;
    // Either register may be the foreground. The set runs upwards, so when a shape and its inverse
    // are both glyphs, the lower register is taken as the foreground.
    for (int foreground : seen) {
        std::array<uint16_t, cellHeight> dots{};
        for (int line = 0; line < cellHeight; ++line)
            for (int dot = 0; dot < cellWidth; ++dot)
                if (registers[line][dot] == foreground) dots[line] |= 0x100 >> dot;
        auto found = glyphs_.find(dots);
        if (found == glyphs_.end()) continue;
        cell.code = found->second;
        cell.foreground = foreground;
        for (int line = 0; line < cellHeight; ++line)
            for (int dot = 0; dot < cellWidth; ++dot)
                (registers[line][dot] == foreground ? cell.colour : cell.background) =
                    colours[line][dot];
        return cell;
    }
    cell.code = '?';
    return cell;
}

std::string PictureText::rowText(const PictureCanvas& canvas, const PictureArea& area,
                                 int row) const {
    std::string text;
    for (int column = 0; column < textColumns; ++column) {
        const uint8_t code = cell(canvas, area, row, column).code;
        text += code >= 0x20 && code < 0x7f ? static_cast<char>(code) : '?';
    }
    // For a row of blanks the search gives npos, and npos + 1 wraps to 0, so the text is empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

ShownPicture::ShownPicture(const VgaFont& font, int cellWidth, int cellHeight,
                           std::optional<size_t> erasedAfter)
    : area_(pictureArea(cellWidth, cellHeight, 0, 0, PictureFit::rowsAreCells)),
      canvas_(area_.width, area_.height, cellWidth, cellHeight),
      text_(font),
      erasedAfter_(erasedAfter) {}

void ShownPicture::update(const std::string& output) {
    if (erasedAfter_) {
        // The output passed in has to be the whole of it from the start, since fed_ and
        // erasedAfter_ are offsets into it. Until the erase arrives nothing is fed.
        const size_t erase = output.find("\x1b[2J", *erasedAfter_);
        if (erase == std::string::npos) return;
        fed_ = erase;
        erasedAfter_.reset();
    }
    const size_t end = output.rfind("\x1b\\");
    if (end == std::string::npos || end + 2 <= fed_) return;
    canvas_.feed(output.substr(fed_, end + 2 - fed_));
    fed_ = end + 2;
}

std::vector<std::string> ShownPicture::rows() const {
    std::vector<std::string> all;
    for (int r = 0; r < textRows; ++r) all.push_back(row(r));
    return all;
}

PictureCell ShownPicture::firstLetter(int r, int column) const {
    for (int c = column; c < textColumns; ++c) {
        const PictureCell cell = text_.cell(canvas_, area_, r, c);
        if (cell.code != ' ') return cell;
    }
    return {};
}

bool ShownPicture::menuAt(int row) const {
    if (this->row(15).find("How we actually score ansis") == std::string::npos) return false;
    // The given row must be pure white and the other rows of the menu must not be; a highlight
    // still fading in, at 0xFBFBFB say, fails.
    for (int r = 15; r < 19; ++r)
        if ((firstLetter(r, 25).colour == 0xFFFFFF) != (r == row)) return false;
    return true;
}

// With a picture 640 wide and 80 columns, column 10 lies 10 * 8 + 4 = 84 pixels into the picture.
int ShownPicture::xOf(int column) const {
    const PixelRect& p = area_.layout.picture;
    return area_.column * area_.cellWidth + p.x + column * (p.width / textColumns) +
           p.width / textColumns / 2;
}

int ShownPicture::yOf(int row) const {
    const PixelRect& p = area_.layout.picture;
    return area_.row * area_.cellHeight + p.y + row * (p.height / textRows) +
           p.height / textRows / 2;
}

}  // namespace arblex::test
