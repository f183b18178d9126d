// The issue's own screens as the benchmarks of the terminal paint them: the
// viewer on article 9 (the longest; art at its top, text below) at a scroll
// offset, and the profile of a terminal that passed the probe.
#pragma once
#include <cstring>

#include "content/article_table.h"
#include "host/terminal/terminal_profile.h"
#include "pc/vga.h"
#include "reader/viewer.h"

namespace arblex {

constexpr int article = 9;

inline TerminalProfile profileOf(ColourDepth depth, ScrollForm scroll, bool repeat) {
    TerminalProfile p;
    p.depth = depth;
    p.scroll = scroll;
    p.synchronizedOutput = depth != ColourDepth::linuxConsole;
    p.repeatGlyph = repeat;
    p.setsPalette = depth != ColourDepth::linuxConsole;
    return p;
}

// The viewer's screen for an article (9 unless said) at a scroll offset, its
// title in the header as the viewer puts it, at the default palette.
inline VgaState viewerAt(uint16_t offset, int shown = article) {
    buildArticleTable();
    std::memcpy(textMemory(), headerTemplate.data(), headerBytes);
    for (int k = 0; k < titleLength; ++k) {
        textMemory()[160 + k * 2] = articleTable.title[shown][k];
        textMemory()[160 + k * 2 + 1] = 0x70;
    }
    viewerState = {offset, articleTable.size[shown], 0};
    drawMeter();
    std::memcpy(textMemory() + headerBytes, articleData(articleTable.location[shown]) + offset,
                windowBytes);
    VgaState v = vga();
    loadEgaColours(v.dac);
    v.cursorVisible = false;
    return v;
}

}  // namespace arblex
