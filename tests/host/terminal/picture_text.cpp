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
    if (seen.size() != 2 || seen.count(-1) != 0) return cell;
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
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace arblex::test
