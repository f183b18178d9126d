/*
 * Paints VGA text screens with a default TerminalFrame, feeds the bytes to an emulated terminal
 * and compares characters, colours and cursor with the VGA state. A frame remembers what it
 * painted last, so a second paint on the same one sends only differences until invalidate makes it
 * start afresh. The expected colours come from dacEntryOfColour and dacColour, which the first
 * test checks against fixed values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "host/terminal/terminal_frame.h"
#include "pc/cp437.h"
#include "pc/vga.h"
#include "vterm_screen.h"

namespace arblex {
namespace {

TEST(TerminalFrame, ColourMappingOfTextMode) {
    // Text colour 6 uses DAC entry 20 and colours 8 to 15 use 56 to 63; the others use the entry
    // of their own number.
    const uint8_t expected[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    for (uint8_t c = 0; c < 16; ++c) EXPECT_EQ(dacEntryOfColour(c), expected[c]);
    uint8_t dac[768] = {};
    dac[3] = 21;
    dac[4] = 42;
    dac[5] = 63;
    EXPECT_EQ(dacColour(dac, 1), 0x55AAFFu);
}

TEST(TerminalFrame, WhatTheTerminalShowsEqualsTheVirtualScreen) {
    VgaState v{};
    std::mt19937 random(7);
    for (auto& byte : v.textMemory) byte = static_cast<uint8_t>(random());
    // DAC levels have six bits, so the random bytes are reduced to 0 to 63.
    for (int i = 0; i < 768; ++i) v.dac[i] = static_cast<uint8_t>(random() % 64);
    TerminalFrame frame;
    std::string out;
    frame.paint(snapshotOf(v), out);

    VtermScreen terminal(80, 25);
    terminal.feed(out);
    for (int i = 0; i < 2000; ++i) {
        uint8_t glyph = v.textMemory[i * 2];
        uint8_t attribute = v.textMemory[i * 2 + 1];
        VtermCell cell = terminal.cell(i / 80, i % 80);
        uint32_t background = dacColour(v.dac, dacEntryOfColour(attribute >> 4));
        EXPECT_EQ(cell.background, background) << "cell " << i;
        bool blank = glyph == 0 || glyph == 32 || glyph == 255;
        if (!blank) {
            EXPECT_EQ(cell.foreground, dacColour(v.dac, dacEntryOfColour(attribute & 15)))
                << "cell " << i;
        }
        EXPECT_EQ(cell.character, blank ? U' ' : cp437ToUnicode[glyph]) << "cell " << i;
    }
}

TEST(TerminalFrame, RepaintsOnlyWhatChanged) {
    VgaState v{};
    for (int i = 0; i < 4000; i += 2) {
        v.textMemory[i] = 'a';
        v.textMemory[i + 1] = 7;
    }
    v.dac[7 * 3] = v.dac[7 * 3 + 1] = v.dac[7 * 3 + 2] = 42;
    TerminalFrame frame;
    std::string out;
    frame.paint(snapshotOf(v), out);
    out.clear();
    frame.paint(snapshotOf(v), out);
    EXPECT_TRUE(out.empty());

    v.textMemory[(3 * 80 + 10) * 2] = 'Z';
    frame.paint(snapshotOf(v), out);
    // Row 3, column 10 counted from 0 is 4;11 in the sequence. No colour is sent, as attribute 7
    // is still in force.
    EXPECT_EQ(out, "\x1b[4;11HZ");

    out.clear();
    v.dac[7 * 3] = 10;  // colour 7 changes: every cell repaints
    frame.paint(snapshotOf(v), out);
    VtermScreen terminal(80, 25);
    std::string full;
    frame.invalidate();
    frame.paint(snapshotOf(v), full);
    terminal.feed(full);
    EXPECT_EQ(terminal.cell(24, 79).foreground, dacColour(v.dac, 7));
    // All 2000 cells use colour 7, so a full repaint takes more than a byte for each.
    EXPECT_GT(out.size(), 2000u);
}

TEST(TerminalFrame, CursorFollowsTheBiosCursor) {
    VgaState v{};
    v.cursorVisible = true;
    v.cursorRow = 23;
    v.cursorColumn = 1;
    TerminalFrame frame;
    std::string out;
    frame.paint(snapshotOf(v), out);
    VtermScreen terminal(80, 25);
    terminal.feed(out);
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_EQ(terminal.cursorRow(), 23);
    EXPECT_EQ(terminal.cursorColumn(), 1);
    v.cursorVisible = false;
    out.clear();
    frame.paint(snapshotOf(v), out);
    terminal.feed(out);
    EXPECT_FALSE(terminal.cursorVisible());
}

}  // namespace
}  // namespace arblex
