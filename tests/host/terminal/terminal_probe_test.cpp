// The start-up probe read back from libvterm, whole and with the controls a
// terminal may ignore taken out: what it finds, and the keys it must not eat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/terminal_probe.h"
#include "host/terminal/terminal_profile.h"
#include "vterm_screen.h"

namespace arblex {
namespace {

struct ProbeCase {
    const char* name;
    // For repeat, scroll, margins and reports, true makes the emulator ignore the control; palette
    // runs the other way, and true makes it say its colours.
    TerminalTraits ignored;
    bool answered, repeats, scrollsInMargins, palette;
};

ProbeResult probe(VtermScreen& terminal, std::vector<uint8_t>& keys, const std::string& typed) {
    terminal.feed(probeRequest(false, true));
    // Typed keys come first, as if pressed before the terminal answered.
    std::string replies = typed + terminal.takeReplies();
    ProbeReader reader;
    // One byte at a time: reports split across reads are still reports.
    for (char c : replies) {
        auto byte = static_cast<uint8_t>(c);
        reader.feed(&byte, 1, keys);
    }
    // Must follow the last byte: an Esc at the very end could still be the start of a reply, and
    // only now is it known to be a key.
    reader.flush(keys);
    return reader.result();
}

TEST(TerminalProbe, FindsWhatTheTerminalDoes) {
    // Ignoring CSI S and T leaves scrollsInMargins true, so that result rests on another way of
    // scrolling. Without reports nothing counts as found, even though the palette trait is on.
    const ProbeCase cases[] = {
        {"everything", {.palette = true}, true, true, true, true},
        {"no colours said", {}, true, true, true, false},
        {"no repeat", {.repeat = true}, true, false, true, false},
        {"no CSI S and T", {.scroll = true}, true, true, true, false},
        {"no margins", {.margins = true, .palette = true}, true, true, false, true},
        {"neither", {true, true, true, false}, true, false, false, false},
        {"no reports", {.reports = true, .palette = true}, false, false, false, false},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.name);
        VtermScreen terminal(80, 25, c.ignored);
        std::vector<uint8_t> keys;
        // ESC [ B, the Down key, begins like a cursor report, so the reader has to hold it back
        // and then hand it over whole.
        ProbeResult r = probe(terminal, keys, "n\x1b[B");
        EXPECT_EQ(r.answered, c.answered);
        EXPECT_EQ(r.repeats, c.repeats);
        EXPECT_EQ(r.scrollsInMargins, c.scrollsInMargins);
        EXPECT_EQ(r.palette, c.palette);
        EXPECT_EQ(std::string(keys.begin(), keys.end()), "n\x1b[B");
    }
}

// Whatever the colours were set to meanwhile, the terminal gets back those it said.
TEST(TerminalProbe, TheColoursTheTerminalSaidAreWhatItGetsBack) {
    VtermScreen terminal(80, 25, {.palette = true});
    std::vector<uint8_t> keys;
    ProbeResult r = probe(terminal, keys, "");
    ASSERT_TRUE(r.palette);
    EXPECT_EQ(r.colours[1], "rgb:dcdc/3232/2f2f");
    terminal.feed("\x1b]4;1;rgb:00/00/00\x1b\\\x1b]4;15;rgb:12/34/56\x1b\\");
    // Shows that the new colour took hold; otherwise the final check could pass without any
    // restoring.
    ASSERT_EQ(terminal.paletteColour(15), 0x123456u);
    // A byte at a time, as reads from a pty may split it anywhere.
    for (char c : paletteRestore(r)) terminal.feed(std::string(1, c));
    for (int c = 0; c < 16; ++c) EXPECT_EQ(terminal.paletteColour(c), userPalette[c]) << c;
}

// Replies ended by BEL, and things that only look like them, which stay keys.
TEST(TerminalProbe, ColourRepliesAreTakenOnlyWhenWhole) {
    std::string replies;
    for (int c = 0; c < 16; ++c) replies += "\x1b]4;" + std::to_string(c) + ";rgb:00/00/00\a";
    // Each misses by one thing: an index past 15, no index, no colour, a space in the colour.
    const std::string notReplies[] = {"\x1b]4;16;rgb:00/00/00\a", "\x1b]4;;rgb:00/00/00\a",
                                      "\x1b]4;3;\a", "\x1b]4;3;rgb:0 0\a"};
    std::string typed;
    for (const std::string& text : notReplies) typed += text;
    // The three cursor reports must vanish, while the four near misses come out as keys, unchanged
    // and in order.
    std::string input = replies + typed + "\x1b[2;4R\x1b[6;1R\x1b[3;1R";
    ProbeReader reader;
    std::vector<uint8_t> keys;
    // Here the input arrives in one piece, where probe feeds single bytes.
    reader.feed(reinterpret_cast<const uint8_t*>(input.data()), input.size(), keys);
    reader.flush(keys);
    ProbeResult r = reader.result();
    EXPECT_TRUE(r.palette);
    EXPECT_EQ(r.colours[15], "rgb:00/00/00");
    EXPECT_EQ(std::string(keys.begin(), keys.end()), typed);
}

TEST(TerminalProbe, WhatTerminfoClaimsIsKeptOnlyWhereTheProbeShowedIt) {
    struct Case {
        bool claimedRepeat;
        ScrollForm claimedScroll;
        ProbeResult probe;
        bool repeat;
        ScrollForm scroll;
        bool palette;
    };
    auto answered = [](bool repeats, bool scrollsInMargins, bool palette) {
        ProbeResult r;
        r.answered = true;
        r.repeats = repeats;
        r.scrollsInMargins = scrollsInMargins;
        r.palette = palette;
        return r;
    };
    const ProbeResult all = answered(true, true, true), noRepeat = answered(false, true, false),
                      noMargins = answered(true, false, true);
    // A claim survives only where the probe bears it out, and the probe adds none: unclaimed
    // scrolling stays none even with everything found. Parameter scrolling, once margins are shown
    // to work, comes out as index. The empty result in the last row, with no answer, switches
    // everything off.
    const Case cases[] = {
        {true, ScrollForm::parameter, all, true, ScrollForm::index, true},
        {true, ScrollForm::parameter, noRepeat, false, ScrollForm::index, false},
        {true, ScrollForm::index, noMargins, true, ScrollForm::none, true},
        {false, ScrollForm::none, all, false, ScrollForm::none, true},
        {true, ScrollForm::parameter, {}, false, ScrollForm::none, false},
    };
    // The palette claim is tried both ways: the outcome needs claim and finding together.
    for (bool claimedPalette : {true, false}) {
        for (const Case& c : cases) {
            TerminalProfile p;
            p.repeatGlyph = c.claimedRepeat;
            p.scroll = c.claimedScroll;
            p.setsPalette = claimedPalette;
            confirmByProbe(p, c.probe);
            EXPECT_EQ(p.repeatGlyph, c.repeat);
            EXPECT_EQ(p.scroll, c.scroll);
            EXPECT_EQ(p.setsPalette, claimedPalette && c.palette);
        }
    }
}

TEST(TerminalProbe, RepliesThatComeLateAreNotTakenForKeys) {
    std::string input = "\x1b]4;0;rgb:0000/0000/0000\x1b\\a\x1b[2;4Rb\x1b[1;2R\x1b[6;1R";
    // Only cursor reports count against this. The colour reply is dropped without lowering it, the
    // reports 2;4 and 1;2 bring it to 0, and 6;1 then stays in the input.
    int outstanding = 2;
    std::vector<uint8_t> bytes(input.begin(), input.end());
    // The call packs the kept bytes at the front and returns how many there are; resize cuts off
    // the rest.
    bytes.resize(dropProbeReplies(bytes.data(), bytes.size(), outstanding));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ab\x1b[6;1R");  // two were due
    EXPECT_EQ(outstanding, 0);
}

}  // namespace
}  // namespace arblex
