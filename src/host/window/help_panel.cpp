/*
 * Turns the reader's and the window's key legends into a picture of text. The legends are first
 * converted to one byte a glyph, so that string lengths count columns; they are then padded into
 * two columns, measured, and drawn dot by dot into a buffer filled with the background. Nothing is
 * kept between calls: each drawing builds its lines anew.
 */
#include "host/window/help_panel.h"

#include <algorithm>
#include <string>

#include "host/common/utf8.h"
#include "pc/cp437.h"
#include "pc/text_raster/text_raster.h"
#include "program/hands.h"

namespace arblex {
namespace {

constexpr int margin = 4;
constexpr int gap = 2;  // columns between the keys and what they do
constexpr uint32_t ink = 0xFFAAAAAA, paper = 0xFF101010;

// The legend's UTF-8 in code page 437, for the VGA font; a character it lacks shows as '?'.
std::string inCodePage(const char* utf8) {
    std::string out;
    std::string_view rest(utf8);
    while (!rest.empty()) {
        // Text that does not decode completely ends the string here; what was converted before it
        // is kept.
        const Utf8Read read = readUtf8(rest);
        if (read.result != Utf8Read::Result::complete) break;
        const int code = unicodeToCp437(read.codePoint);
        out += static_cast<char>(code > 0 ? code : '?');
        rest.remove_prefix(read.length);
    }
    return out;
}

// One line a legend entry: its keys padded to the widest, then what they do.
std::vector<std::string> legendLines() {
    const std::vector<HelpEntry> entries = helpPanelEntries();
    size_t keys = 0;
    for (const HelpEntry& entry : entries) keys = std::max(keys, entry.keys.size());
    std::vector<std::string> lines;
    // With the widest keys 5 long, "F1" gets 5 - 2 + 2 = 5 spaces, so its text starts at column 7,
    // as in every line.
    for (const HelpEntry& entry : entries)
        lines.push_back(entry.keys + std::string(keys - entry.keys.size() + gap, ' ') + entry.what);
    return lines;
}

}  // namespace

std::vector<HelpEntry> helpPanelEntries() {
    std::vector<HelpEntry> entries;
    for (auto legend : {readerLegend(), hostLegend(HandsHost::window)})
        for (const LegendLine& line : legend)
            entries.push_back({inCodePage(line.keys), inCodePage(line.what)});
    return entries;
}

HelpPicture drawHelpPanel(const VgaFont& font) {
    const std::vector<std::string> lines = legendLines();
    size_t columns = 0;
    for (const std::string& line : lines) columns = std::max(columns, line.size());
    // An empty legend still gives a picture, 8 by 8 dots of margin.
    HelpPicture panel;
    panel.width = static_cast<int>(columns) * cellWidth + 2 * margin;
    panel.height = static_cast<int>(lines.size()) * cellHeight + 2 * margin;
    panel.pixels.assign(static_cast<size_t>(panel.width) * panel.height, paper);
    for (size_t l = 0; l < lines.size(); ++l) {
        const std::string& text = lines[l];
        for (size_t c = 0; c < text.size(); ++c) {
            // Through uint8_t, since a signed char would make codes from 128 up negative.
            const auto code = static_cast<uint8_t>(text[c]);
            for (int y = 0; y < cellHeight; ++y) {
                const uint16_t dots = cellDots(font, code, y);
                for (int x = 0; x < cellWidth; ++x) {
                    // Bit 8 is the leftmost dot; at x = 8 the mask has moved down to bit 0.
                    if ((dots & (0x100 >> x)) == 0) continue;
                    const size_t px = margin + c * cellWidth + x;
                    const size_t py = margin + l * cellHeight + y;
                    panel.pixels[py * panel.width + px] = ink;
                }
            }
        }
    }
    return panel;
}

}  // namespace arblex
