/*
 * Walks the cells once as character and attribute pairs, copying each character and emitting a
 * colour sequence only where the attribute changes. SUB and a SAUCE record follow, filled in from
 * the finished text and from the cells.
 */
#include "ans_writer.h"

#include "art/art_picture.h"
#include "art/sauce.h"

namespace arblex::ansc {

using namespace art;

std::string writeAnsPicture(std::span<const uint8_t> cells, const std::string& title) {
    // Text-mode colour (blue = 1, red = 4) to ANSI SGR order (red = 1, blue = 4).
    static const int ansiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    std::string out = "\x1b[0m";
    // ESC[0m above already selects this attribute, so leading cells of attribute 7 need no
    // sequence.
    int current = defaultAttribute;
    for (size_t i = 0; i + 1 < cells.size(); i += cellBytes) {
        uint8_t attribute = cells[i + 1];
        if (attribute != current) {
            current = attribute;
            // The leading 0 clears the previous bold and blink: attribute 1Eh gives
            // ESC[0;1;33;44m.
            out += "\x1b[0";
            if (attribute & 8) out += ";1";
            if (attribute & 0x80) out += ";5";
            out += ";3" + std::to_string(ansiColour[attribute & 7]);
            out += ";4" + std::to_string(ansiColour[attribute >> 4 & 7]) + "m";
        }
        out += static_cast<char>(cells[i]);
    }
    SauceRecord sauce;
    sauce.title = title;
    sauce.group = "ARBLEX";
    sauce.date = "19931201";
    // Taken before SUB is appended, so it counts the picture text alone.
    sauce.fileSize = static_cast<uint32_t>(out.size());
    sauce.dataType = 1;
    sauce.fileType = 1;
    sauce.tInfo1 = pictureColumns;
    sauce.tInfo2 = static_cast<uint16_t>(cells.size() / pictureRowBytes);
    for (size_t i = 1; i < cells.size(); i += cellBytes) {
        if (cells[i] & brightBackgroundBit) sauce.tFlags = sauceIceFlag;  // read ESC[5m as iCE
    }
    out += '\x1a';
    auto record = encodeSauce(sauce);
    out.append(record.begin(), record.end());
    return out;
}

}  // namespace arblex::ansc
