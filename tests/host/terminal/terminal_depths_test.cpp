// The presenter's output for each kind of terminal, read back through a real
// terminal emulator cell by cell, and the Linux console's palette settings.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <regex>

#include "host/terminal/colour_matching.h"
#include "host/terminal/terminal_frame.h"
#include "pc/cp437.h"
#include "pc/vga.h"
#include "vterm_screen.h"

namespace arblex {
namespace {

// Fields other than the depth keep their defaults; a test that needs another one sets it on the
// returned copy.
TerminalProfile profileOf(ColourDepth depth) {
    TerminalProfile p;
    p.depth = depth;
    return p;
}

// The generator's sequence is fixed by the standard, so a seed gives the same screen on every run.
// Glyph and attribute bytes are both random, which mixes blanks, control codes and bright
// backgrounds into one screen.
VgaState randomScreen(unsigned seed) {
    VgaState v{};
    std::mt19937 random(seed);
    for (auto& byte : v.textMemory) byte = static_cast<uint8_t>(random());
    loadEgaColours(v.dac);
    return v;
}

// These three codes are expected to read back as a space. Their foreground cannot be seen, so the
// tests compare it only for other glyphs.
bool isBlank(uint8_t glyph) {
    return glyph == 0 || glyph == 32 || glyph == 255;
}

// The palette index a cell shows; the console shows colours 8-15 as bold 0-7.
int shownForeground(const VtermCell& cell, ColourDepth depth) {
    // Bold with index 3 reads as 11; an index that is already 8 or more is returned as it is.
    if (depth == ColourDepth::linuxConsole && cell.bold && cell.foregroundIndex < 8)
        return cell.foregroundIndex + 8;
    return cell.foregroundIndex;
}

// And 8-15 as backgrounds through blink, which its framebuffer shows bright.
int shownBackground(const VtermCell& cell, ColourDepth depth) {
    // The same for blink: background 4 with blink reads as 12.
    if (depth == ColourDepth::linuxConsole && cell.blink && cell.backgroundIndex < 8)
        return cell.backgroundIndex + 8;
    return cell.backgroundIndex;
}

// Expected palette indices of the 16 text colours at the default palette.
struct DepthCase {
    ColourDepth depth;
    // Indexed by text colour, the low or high four bits of an attribute, and not by the terminal's
    // own numbering.
    std::array<int, 16> index;
};

// VGA has blue in bit 0 and red in bit 2, ANSI the other way round, so the 16-colour rows swap
// these two bits: text colour 1 becomes 4, 6 becomes 3 and 12 becomes 9. The 256-colour row holds
// indices from 16 up, clear of the first sixteen entries.
const DepthCase indexedDepths[] = {
    {ColourDepth::xterm256,
     {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231}},
    {ColourDepth::ansi16, {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15}},
    {ColourDepth::linuxConsole, {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15}},
};

TEST(TerminalDepths, AtTheDefaultPaletteEveryCellShowsItsExpectedPaletteIndex) {
    for (const DepthCase& c : indexedDepths) {
        SCOPED_TRACE(colourDepthName(c.depth));
        VgaState v = randomScreen(11);
        TerminalFrame frame(profileOf(c.depth));
        std::string out;
        frame.paint(snapshotOf(v), out);
        VtermScreen terminal(80, 25);
        terminal.feed(out);
        int wrong = 0;
        // Stops after five wrong cells, so that one fault over the whole screen does not flood the
        // log.
        for (int i = 0; i < 2000 && wrong < 5; ++i) {
            uint8_t glyph = v.textMemory[i * 2], attribute = v.textMemory[i * 2 + 1];
            VtermCell cell = terminal.cell(i / 80, i % 80);
            bool ok = shownBackground(cell, c.depth) == c.index[attribute >> 4] &&
                      cell.character == (isBlank(glyph) ? U' ' : cp437ToUnicode[glyph]) &&
                      (isBlank(glyph) || shownForeground(cell, c.depth) == c.index[attribute & 15]);
            if (!ok) {
                ++wrong;
                ADD_FAILURE() << "cell " << i << " glyph " << int{glyph} << " attribute "
                              << int{attribute} << ": shows " << shownForeground(cell, c.depth)
                              << " on " << shownBackground(cell, c.depth);
            }
        }
    }
}

// Whether the emulator shows cell i of the display as it should, at the default palette.
bool showsCell(const VtermScreen& terminal, const VgaState& v, int i, const DepthCase& c) {
    // Text memory holds two bytes a cell, the glyph and then its attribute, whose high four bits
    // are the background and low four the foreground.
    uint8_t glyph = v.textMemory[i * 2], attribute = v.textMemory[i * 2 + 1];
    VtermCell cell = terminal.cell(i / 80, i % 80);
    if (cell.character != (isBlank(glyph) ? U' ' : cp437ToUnicode[glyph])) return false;
    // With 24-bit colour the cell is compared by its RGB value from the DAC, and c.index is not
    // read.
    if (c.depth == ColourDepth::trueColour) {
        return cell.background == dacColour(v.dac, dacEntryOfColour(attribute >> 4)) &&
               (isBlank(glyph) ||
                cell.foreground == dacColour(v.dac, dacEntryOfColour(attribute & 15)));
    }
    return shownBackground(cell, c.depth) == c.index[attribute >> 4] &&
           (isBlank(glyph) || shownForeground(cell, c.depth) == c.index[attribute & 15]);
}

// Puts text with one attribute at a cell of the screen.
void put(VgaState& v, int row, int column, const std::string& glyphs, uint8_t attribute) {
    for (size_t k = 0; k < glyphs.size(); ++k) {
        // Row 5, column 10 is cell 410, at byte 820. Nothing stops at column 79: longer text runs
        // on into the next row, which lets a single call fill the whole screen. The caller keeps
        // it within the 2000 cells.
        size_t at = (static_cast<size_t>(row * 80 + column) + k) * 2;
        v.textMemory[at] = static_cast<uint8_t>(glyphs[k]);
        v.textMemory[at + 1] = attribute;
    }
}

// The shorter forms a change can take, each read back through the emulator
// after the screen before it, at every depth, with and without CSI n b.
struct FormCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(VgaState&);
    const char* sentWithRepeat;  // in the 24-bit output when glyphs repeat; "" for none
};

TEST(TerminalDepths, EveryShorterFormOfAChangeReadsBackAsTheDisplay) {
    // The repeat count leaves out the glyph already sent: 30 half blocks are one glyph and CSI 29
    // b, 80 blanks are one and CSI 79 b. In the third form both attributes have background 1, so
    // only the new foreground, 255;85;85 for colour 12, comes before the second pair of letters.
    const FormCase forms[] = {
        {"a run of one glyph", [](VgaState& v) { put(v, 5, 10, std::string(30, '\xdf'), 0x1e); },
         "\xe2\x96\x80\x1b[29b"},
        {"a run of blanks on a new background",
         [](VgaState& v) { put(v, 6, 0, std::string(80, ' '), 0x40); }, " \x1b[79b"},
        {"only the foreground changes",
         [](VgaState& v) { put(v, 7, 3, "ab", 0x1e), put(v, 7, 5, "cd", 0x1c); },
         "\x1b[38;2;255;85;85mcd"},
        {"two colours interleaved",
         [](VgaState& v) {
             // Each step writes two glyphs, so 40 steps fill the row, and the attribute changes
             // every second cell.
             for (int k = 0; k < 40; ++k) put(v, 8, 2 * k, "\xdb\xb1", k % 2 ? 0x4f : 0x1e);
         },
         ""},
        {"scattered cells of one colour over several rows",
         [](VgaState& v) {
             // Attribute 0x2a returns at columns 0, 7, 78 and 79 of five rows, with 0x3b beside
             // the first one. The cells between them keep their random contents and must come
             // through untouched.
             for (int r = 9; r < 14; ++r) {
                 put(v, r, 0, "x", 0x2a), put(v, r, 1, "\xdc", 0x3b), put(v, r, 7, "y", 0x2a);
                 put(v, r, 78, "zz", 0x2a);
             }
         },
         ""},
        {"a run over cells that need another colour later",
         [](VgaState& v) {
             // The second put overwrites columns 20 and 21, which leaves runs of 20 and 38 equal
             // cells on either side of the dots.
             put(v, 15, 0, std::string(60, '\xdf'), 0x5d), put(v, 15, 20, "..", 0x07);
         },
         ""},
        {"the last column, then the next row's start",
         [](VgaState& v) { put(v, 16, 75, "abcde", 0x07), put(v, 17, 0, "f", 0x07); }, ""},
    };
    // The 24-bit entry has an empty index table because showsCell compares RGB values there.
    const DepthCase depths[] = {
        {ColourDepth::trueColour, {}},
        {ColourDepth::xterm256,
         {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231}},
        {ColourDepth::ansi16, {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15}},
        {ColourDepth::linuxConsole, {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15}},
    };
    for (const DepthCase& depth : depths) {
        for (bool repeat : {true, false}) {
            for (const FormCase& form : forms) {
                SCOPED_TRACE(std::string(colourDepthName(depth.depth)) +
                             (repeat ? ", repeating: " : ": ") + form.name);
                // Each combination starts with a fresh screen, frame and terminal, so no form
                // depends on what an earlier one left behind.
                VgaState v = randomScreen(21);
                TerminalProfile profile = profileOf(depth.depth);
                profile.repeatGlyph = repeat;
                TerminalFrame frame(profile);
                VtermScreen terminal(80, 25);
                std::string out;
                frame.paint(snapshotOf(v), out);
                terminal.feed(out);
                form.change(v);
                // Emptied between the two paints, so that the searches below look only at the
                // bytes sent for the change.
                out.clear();
                frame.paint(snapshotOf(v), out);
                terminal.feed(out);
                // The expected strings are written in 24-bit colour sequences and count on
                // repeating, so they apply to that one combination; an empty string means there is
                // nothing to look for.
                if (depth.depth == ColourDepth::trueColour && repeat && *form.sentWithRepeat) {
                    EXPECT_NE(out.find(form.sentWithRepeat), std::string::npos) << out;
                }
                if (!repeat) {
                    // A terminal whose profile does not offer the repeat must not be sent one,
                    // whatever its count.
                    EXPECT_FALSE(std::regex_search(out, std::regex("\x1b\\[[0-9]*b")));
                }
                int wrong = 0;
                for (int i = 0; i < 2000 && wrong < 5; ++i) {
                    if (showsCell(terminal, v, i, depth)) continue;
                    ++wrong;
                    ADD_FAILURE() << "row " << i / 80 << " column " << i % 80;
                }
            }
        }
    }
}

// iCE colours: attribute bit 7 is a bright background at every depth, and the
// cell after it is dark again.
TEST(TerminalDepths, BitSevenShowsABrightBackgroundAtEveryDepth) {
    VgaState v{};
    loadEgaColours(v.dac);
    // Fills all 2000 cells with blanks on black, so the cell after the coloured ones has a known
    // background.
    put(v, 0, 0, std::string(80 * 25, ' '), 0x07);
    put(v, 3, 10, "ice", 0x9F);   // white on bright blue
    put(v, 3, 13, "dark", 0x1F);  // white on blue
    put(v, 3, 17, " ", 0xE0);     // a blank on yellow
    for (const DepthCase& c : indexedDepths) {
        SCOPED_TRACE(colourDepthName(c.depth));
        TerminalFrame frame(profileOf(c.depth));
        std::string out;
        frame.paint(snapshotOf(v), out);
        VtermScreen terminal(80, 25);
        terminal.feed(out);
        // Attribute 0x9F has background 9. The console's expected index for it is 12, which
        // shownBackground also makes out of blink with background 4.
        EXPECT_EQ(shownBackground(terminal.cell(3, 10), c.depth), c.index[9]);
        EXPECT_EQ(shownBackground(terminal.cell(3, 13), c.depth), c.index[1]);
        EXPECT_EQ(shownBackground(terminal.cell(3, 17), c.depth), c.index[14]);
        EXPECT_EQ(shownBackground(terminal.cell(3, 18), c.depth), c.index[0]);
    }
    TerminalFrame frame(profileOf(ColourDepth::trueColour));
    std::string out;
    frame.paint(snapshotOf(v), out);
    VtermScreen terminal(80, 25);
    terminal.feed(out);
    // DAC levels run from 0 to 63, so 21 shows as 0x55, 42 as 0xAA and 63 as 0xFF.
    EXPECT_EQ(terminal.cell(3, 10).background, 0x5555FFu);
    EXPECT_EQ(terminal.cell(3, 13).background, 0x0000AAu);
}

// A fade step: what the terminal shows is each colour's nearest match.
TEST(TerminalDepths, InAFadeCellsTakeTheNearestColourTheTerminalHas) {
    VgaState v = randomScreen(5);
    // Both frames and both terminals live through the whole fade, so each step after the first is
    // checked as a repaint over the one before.
    TerminalFrame frame256(profileOf(ColourDepth::xterm256)),
        frame16(profileOf(ColourDepth::ansi16));
    VtermScreen terminal256(80, 25), terminal16(80, 25);
    for (int step = 0; step < 63; step += 9) {
        std::string out256, out16;
        frame256.paint(snapshotOf(v), out256);
        frame16.paint(snapshotOf(v), out16);
        terminal256.feed(out256);
        terminal16.feed(out16);
        // Every seventh cell is enough for a sample; as 7 and 80 share no factor, it moves through
        // all the columns.
        for (int i = 0; i < 2000; i += 7) {
            uint8_t attribute = v.textMemory[i * 2 + 1];
            uint32_t background = dacColour(v.dac, dacEntryOfColour(attribute >> 4));
            ASSERT_EQ(terminal256.cell(i / 80, i % 80).backgroundIndex, nearestXterm256(background))
                << "step " << step << " cell " << i;
            ASSERT_EQ(terminal16.cell(i / 80, i % 80).backgroundIndex, nearestAnsi(background, 16))
                << "step " << step << " cell " << i;
        }
        // Levels stop at 0 instead of wrapping round the byte. The last check is at step 54, where
        // a level of 63 is down to 9.
        for (int k = 3; k < 768; ++k) v.dac[k] = v.dac[k] > 9 ? v.dac[k] - 9 : 0;
    }
}

// The console's palette as ESC ] P n rrggbb settings leave it.
std::array<uint32_t, 16> consolePaletteAfter(const std::string& bytes,
                                             std::array<uint32_t, 16> palette = {}) {
    for (size_t at = bytes.find("\x1b]P"); at != std::string::npos;
         at = bytes.find("\x1b]P", at + 1)) {
        // One hex digit names the entry and six give the colour: ESC ]Pffbfbfb sets entry 15 to
        // 0xfbfbfb. Entries not mentioned keep the value passed in, and a later setting of the
        // same entry wins.
        int entry = std::stoi(bytes.substr(at + 3, 1), nullptr, 16);
        palette[entry] = static_cast<uint32_t>(std::stoul(bytes.substr(at + 4, 6), nullptr, 16));
    }
    return palette;
}

TEST(TerminalDepths, AConsoleFadeStepSetsOnlyThePaletteEntriesThatChanged) {
    VgaState v = randomScreen(3);
    TerminalFrame frame(profileOf(ColourDepth::linuxConsole));
    std::string out;
    frame.paint(snapshotOf(v), out);
    // light grey (text colour 7, console 7) and white (15, console f) one step down
    v.dac[7 * 3] = v.dac[7 * 3 + 1] = v.dac[7 * 3 + 2] = 41;
    v.dac[63 * 3] = v.dac[63 * 3 + 1] = v.dac[63 * 3 + 2] = 62;
    out.clear();
    frame.paint(snapshotOf(v), out);
    EXPECT_EQ(out, "\x1b]P7a6a6a6\x1b]Pffbfbfb\x1b\\");
    // brown (text 6, DAC entry 20) is console colour 3; blue (text 1) is console 4
    v.dac[20 * 3] = 40;
    v.dac[1 * 3 + 2] = 1;
    out.clear();
    frame.paint(snapshotOf(v), out);
    // The settings come in the order of the text colours, not of the console's entries: blue is
    // text colour 1 and goes first as entry 4, brown is text colour 6 and follows as entry 3.
    EXPECT_EQ(out, "\x1b]P4000004\x1b]P3a25500\x1b\\");
    out.clear();
    frame.paint(snapshotOf(v), out);
    EXPECT_EQ(out, "");
}

TEST(TerminalDepths, ThroughAWholeConsoleFadeThePaletteFollowsTheDac) {
    VgaState v = randomScreen(9);
    TerminalFrame frame(profileOf(ColourDepth::linuxConsole));
    std::string first;
    frame.paint(snapshotOf(v), first);
    std::array<uint32_t, 16> palette = consolePaletteAfter(first);
    size_t fadeBytes = 0;
    // No level is above 63, so 63 steps of one bring the whole palette down to black.
    for (int step = 0; step < 63; ++step) {
        for (int k = 3; k < 768; ++k) v.dac[k] = v.dac[k] > 0 ? v.dac[k] - 1 : 0;
        std::string out;
        frame.paint(snapshotOf(v), out);
        EXPECT_EQ(out.find("\x1b[", 0), std::string::npos) << "no cell repainted, step " << step;
        fadeBytes += out.size();
        // A step sends only the entries that changed, so the palette has to be carried from one
        // step to the next to be complete.
        palette = consolePaletteAfter(out, palette);
        for (uint8_t c = 0; c < 16; ++c) {
            ASSERT_EQ(palette[ansiOfTextColour(c)], dacColour(v.dac, dacEntryOfColour(c)))
                << "step " << step << " colour " << int{c};
        }
    }
    EXPECT_GT(fadeBytes, 0u);
}

TEST(TerminalDepths, AfterItsContentsAreUnknownTheConsolePaletteIsSentWhole) {
    VgaState v = randomScreen(1);
    TerminalFrame frame(profileOf(ColourDepth::linuxConsole));
    std::string out;
    frame.paint(snapshotOf(v), out);
    frame.invalidate();
    out.clear();
    frame.paint(snapshotOf(v), out);
    std::array<uint32_t, 16> unset;
    // The default palette has only the levels 00, 55, AA and FF, so an entry that was not sent
    // keeps a value that cannot match by chance.
    unset.fill(0x123456);
    std::array<uint32_t, 16> palette = consolePaletteAfter(out, unset);
    for (uint8_t c = 0; c < 16; ++c)
        EXPECT_EQ(palette[ansiOfTextColour(c)], dacColour(v.dac, dacEntryOfColour(c))) << int{c};
}

// Every cell's colours as a 24-bit terminal shows them; the first wrong cell, or -1.
int firstDifferentCell(const VtermScreen& a, const VtermScreen& b) {
    for (int i = 0; i < 2000; ++i) {
        VtermCell x = a.cell(i / 80, i % 80), y = b.cell(i / 80, i % 80);
        // The foreground counts only where there is a character to show it, as a space looks the
        // same in any.
        if (x.character != y.character || x.background != y.background ||
            (x.character != U' ' && x.foreground != y.foreground))
            return i;
    }
    return -1;
}

// A terminal that said its colours shows each step of a fade out and in
// exactly as a 24-bit one, though no cell is painted again; the picture
// painted at the end in its own colours stays, once it has its own palette
// back, as the same terminal shows it cell by cell.
TEST(TerminalDepths, WithItsPaletteSetATerminalShowsEveryFadeStepExactly) {
    for (ColourDepth depth :
         {ColourDepth::trueColour, ColourDepth::xterm256, ColourDepth::ansi16}) {
        SCOPED_TRACE(colourDepthName(depth));
        VgaState v = randomScreen(17);
        TerminalProfile profile = profileOf(depth);
        profile.setsPalette = true;
        TerminalFrame frame(profile), reference(profileOf(ColourDepth::trueColour));
        VtermScreen terminal(80, 25, {.palette = true}), exact(80, 25);
        // An ASSERT leaves only the lambda it stands in, so each call is wrapped in
        // ASSERT_NO_FATAL_FAILURE to end the test as well.
        auto show = [&](const char* when, int step) {
            std::string out, expected;
            frame.paint(snapshotOf(v), out);
            reference.paint(snapshotOf(v), expected);
            terminal.feed(out);
            exact.feed(expected);
            // Step 0 paints the screen and needs CSI sequences; from then on a step may change
            // only the palette.
            if (step > 0) {
                EXPECT_EQ(out.find("\x1b["), std::string::npos) << when << step;
            }
            ASSERT_EQ(firstDifferentCell(terminal, exact), -1) << when << step;
        };
        ASSERT_NO_FATAL_FAILURE(show("start", 0));
        uint8_t target[768];
        // Keeps the full levels for the fade in, since the fade out overwrites the DAC itself.
        std::memcpy(target, v.dac, sizeof target);
        for (int step = 1; step <= 63; ++step) {
            for (int k = 0; k < 768; ++k) v.dac[k] = v.dac[k] > 0 ? v.dac[k] - 1 : 0;
            ASSERT_NO_FATAL_FAILURE(show("out, step ", step));
        }
        for (int step = 1; step <= 63; ++step) {
            // Adds one until the level reaches its target: one of 21 is there after 21 steps and
            // then waits while one of 63 goes on to the last step.
            for (int k = 0; k < 768; ++k) v.dac[k] += v.dac[k] < target[k];
            ASSERT_NO_FATAL_FAILURE(show("in, step ", step));
        }
        terminal.feed(pictureInOwnColours(profile, snapshotOf(v)));
        // OSC 104 with a number resets that palette entry to the terminal's own colour, here for
        // the sixteen entries a fade can have changed.
        for (int c = 0; c < 16; ++c) terminal.feed("\x1b]104;" + std::to_string(c) + "\x1b\\");
        EXPECT_EQ(terminal.paletteColour(1), userPalette[1]);
        VtermScreen ownColours(80, 25, {.palette = true});
        // This profile leaves setsPalette at its default, so the comparison picture is painted for
        // the terminal's own colours.
        TerminalFrame cellByCell(profileOf(depth));
        std::string out;
        cellByCell.paint(snapshotOf(v), out);
        ownColours.feed(out);
        EXPECT_EQ(firstDifferentCell(terminal, ownColours), -1);
    }
}

TEST(TerminalDepths, TheConsoleInItsPcCharacterModeGetsTheBytesThemselves) {
    VgaState v{};
    loadEgaColours(v.dac);
    // Glyphs 176 and 219 have to arrive as the single bytes b0 and db, not as UTF-8, and 1 and 127
    // also go out unchanged. 27 is Esc and 155, or 9b, is the one-byte CSI; these are the two
    // blanks in the expected string.
    const uint8_t glyphs[] = {'A', 176, 219, 1, 27, 155, 127};
    for (int k = 0; k < 2000; ++k) {
        v.textMemory[k * 2] = k < 7 ? glyphs[k] : ' ';
        v.textMemory[k * 2 + 1] = 7;
    }
    TerminalProfile p = profileOf(ColourDepth::linuxConsole);
    p.cp437Bytes = true;
    TerminalFrame frame(p);
    std::string out;
    frame.paint(snapshotOf(v), out);
    // Esc and CSI, which the console always acts on, go as blanks.
    EXPECT_NE(out.find(std::string("A\xb0\xdb\x01  \x7f")), std::string::npos);
}

}  // namespace
}  // namespace arblex
