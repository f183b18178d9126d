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

// Checks the start-up probe from both ends: an emulator answers the real request, and hand-written
// replies, whole, malformed, late or repeated, are fed straight to ProbeReader. The reader gathers
// its findings in a ProbeResult and passes on bytes that are not replies, so the tests look at the
// findings, the keys left over and the number of replies dropped. After finish() replies are still
// recognised but dropped. confirmByProbe then weighs a result against what terminfo claims.
struct ProbeCase {
    const char* name;
    // Controls set here are ones the emulator ignores, except palette, which works the other way:
    // when set, the emulator says its colours.
    TerminalTraits ignored;
    bool answered, repeats, scrollsInMargins, palette;
};

ProbeResult probe(VtermScreen& terminal, std::vector<uint8_t>& keys, const std::string& typed) {
    terminal.feed(probeRequest(false, true));
    // The typed keys come before the replies, as if pressed while the probe was under way.
    std::string replies = typed + terminal.takeReplies();
    ProbeReader reader;
    // One byte at a time: reports split across reads are still reports.
    for (char c : replies) {
        auto byte = static_cast<uint8_t>(c);
        reader.feed(&byte, 1, keys);
    }
    // Bytes held as the possible start of a reply are released as keys here.
    reader.flush(keys);
    return reader.result();
}

TEST(TerminalProbe, FindsWhatTheTerminalDoes) {
    // A terminal without CSI S and T still counts as scrolling in its margins, so that finding
    // promises nothing about those two controls. Without reports there is no answer, and then
    // nothing else is found either.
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
    // Makes sure the emulator took the change; otherwise the comparison below could hold without
    // any restoring.
    ASSERT_EQ(terminal.paletteColour(15), 0x123456u);
    // A byte at a time, as reads from a pty may split it anywhere.
    for (char c : paletteRestore(r)) terminal.feed(std::string(1, c));
    for (int c = 0; c < 16; ++c) EXPECT_EQ(terminal.paletteColour(c), userPalette[c]) << c;
}

// Replies ended by BEL, and things that only look like them, which stay keys.
TEST(TerminalProbe, ColourRepliesAreTakenOnlyWhenWhole) {
    std::string replies;
    for (int c = 0; c < 16; ++c) replies += "\x1b]4;" + std::to_string(c) + ";rgb:00/00/00\a";
    // An index past 15, a missing index, a missing colour and a colour with a space in it: each
    // fails to be a reply in one respect and has to come out byte for byte, BEL included.
    const std::string notReplies[] = {"\x1b]4;16;rgb:00/00/00\a", "\x1b]4;;rgb:00/00/00\a",
                                      "\x1b]4;3;\a", "\x1b]4;3;rgb:0 0\a"};
    std::string typed;
    for (const std::string& text : notReplies) typed += text;
    std::string input = replies + typed + "\x1b[2;4R\x1b[6;1R\x1b[3;1R";
    ProbeReader reader;
    std::vector<uint8_t> keys;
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
    // A feature needs both the claim and the probe. Claimed scrolling by parameter comes down to
    // index, as the probe does not vouch for CSI S and T; without margins it becomes none. An
    // unclaimed repeat stays off even when seen, and an empty result, which is unanswered, turns
    // everything off.
    const Case cases[] = {
        {true, ScrollForm::parameter, all, true, ScrollForm::index, true},
        {true, ScrollForm::parameter, noRepeat, false, ScrollForm::index, false},
        {true, ScrollForm::index, noMargins, true, ScrollForm::none, true},
        {false, ScrollForm::none, all, false, ScrollForm::none, true},
        {true, ScrollForm::parameter, {}, false, ScrollForm::none, false},
    };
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
    ProbeReader reader;
    // Ended before a byte has come, so whatever follows is late.
    reader.finish();
    std::vector<uint8_t> keys;
    reader.feed(reinterpret_cast<const uint8_t*>(input.data()), input.size(), keys);
    // F3 with Shift reads like a report of row 1, which the probe never asks for.
    EXPECT_EQ(std::string(keys.begin(), keys.end()), "ab\x1b[1;2R");
    // The colour, 2;4 and 6;1 are dropped; the letters between them are keys.
    EXPECT_EQ(reader.repliesDropped(), 3);
}

// A terminal's answer to the whole probe, pictures asked too.
std::string answer(const std::string& pictures) {
    std::string s;
    // Sixteen colours and the three cursor reports below make 19 replies, the count a repeated
    // answer is expected to drop. The picture replies go before the reports, since these end the
    // probe.
    for (int c = 0; c < 16; ++c) s += "\x1b]4;" + std::to_string(c) + ";rgb:11/22/33\x1b\\";
    return s + pictures + "\x1b[2;4R\x1b[6;1R\x1b[3;1R";
}

struct HostileCase {
    const char* name;
    std::string during;  // what the terminal sends while the probe waits
    std::string after;   // and once it has ended
    // Replies besides the first answer, counted over both strings. With attributes and sizes
    // twice, the second ?62;4c and the second cell size make 2, and the four that come afterwards
    // bring it to 6.
    int dropped;
};

// Hostile and careless terminals: whatever comes besides the answer is
// dropped wherever it falls, and only the reader's own keys are keys.
TEST(TerminalProbe, RepliesBesidesTheAnswerAreDroppedWheneverTheyCome) {
    // A number far longer than an integer can hold must be dropped as one reply, without its
    // digits spilling out as keys.
    const std::string rows999 = "\x1b[" + std::string(999, '7') + ";1R";
    const HostileCase cases[] = {
        {"the answer twice at once", answer("") + answer(""), "", 19},
        {"the answer again later", answer(""), answer(""), 19},
        {"malformed reports", "\x1b[12;R\x1b[;5R" + answer(""), "\x1b[12;R\x1b[;5R", 4},
        {"a 999-digit row", rows999 + answer(""), rows999, 2},
        {"colours after the reports", "\x1b[2;4R\x1b[6;1R\x1b[3;1R",
         answer("").substr(0, answer("").find("\x1b[2;4R")), 16},
        {"attributes and sizes twice", answer("\x1b[?62;4c\x1b[6;16;9t\x1b[?62;4c\x1b[6;1;1t"),
         "\x1b[?1;2c\x1b[4;400;720t\x1b_Gi=31;OK\x1b\\\x1b[?2;0;1;1S", 6},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeReader reader;
        std::vector<uint8_t> keys;
        auto feed = [&](const std::string& text) {
            // A byte at a time between typed keys, as a pty may split anything.
            for (char ch : text) {
                auto byte = static_cast<uint8_t>(ch);
                reader.feed(&byte, 1, keys);
            }
        };
        feed("y");
        feed(c.during);
        reader.finish();
        feed(c.after);
        feed("\x1b[B");
        reader.flush(keys);
        ProbeResult r = reader.result();
        EXPECT_TRUE(r.answered);
        EXPECT_TRUE(r.repeats);
        EXPECT_TRUE(r.scrollsInMargins);
        EXPECT_EQ(std::string(keys.begin(), keys.end()), "y\x1b[B");
        EXPECT_EQ(reader.repliesDropped(), c.dropped);
        // Colours that come only after the cursor reports are too late to count, so that case may
        // have no palette to compare.
        if (r.palette) {
            EXPECT_EQ(r.colours[5], "rgb:11/22/33");
        }
    }
}

struct PictureAnswer {
    const char* name;
    std::string replies;
    bool sixel, kitty;
    // Zero where the terminal did not say. The t replies give height before width: 6;16;9t is a
    // cell 9 wide and 16 high. The sixel size ?2;0;800;500S has the width first.
    int cellWidth, cellHeight, areaWidth, sixelWidth;
};

TEST(TerminalProbe, WhatTheTerminalSaysOfPictures) {
    // Sixel is attribute 4 after the class, so ?62;4c has it and ?4;6c, where 4 is the class
    // itself, does not. Kitty needs an OK for image 31; an error, or an OK for image 7, does not
    // count.
    const PictureAnswer cases[] = {
        {"vt340", "\x1b[?2;0;800;500S\x1b[6;16;9t\x1b[4;400;720t\x1b[?63;1;2;4;6;9c", true, false,
         9, 16, 720, 800},
        {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;c", false, true, 10, 20, 0, 0},
        {"kitty refusing", "\x1b_Gi=31;EINVAL:bad\x1b\\\x1b[?62;22c", false, false, 0, 0, 0, 0},
        {"another's image", "\x1b_Gi=7;OK\x1b\\\x1b[?64;4c", true, false, 0, 0, 0, 0},
        {"a 4 as the class", "\x1b[?4;6c", false, false, 0, 0, 0, 0},
        {"both", "\x1b_Gi=31;OK\x1b\\\x1b[?2;0;900;600S\x1b[?62;4;22c", true, true, 0, 0, 0, 900},
        {"sixel geometry refused", "\x1b[?2;3;0;0S\x1b[?62;4c", true, false, 0, 0, 0, 0},
    };
    for (const PictureAnswer& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeReader reader;
        std::vector<uint8_t> keys;
        const std::string input = answer(c.replies);
        reader.feed(reinterpret_cast<const uint8_t*>(input.data()), input.size(), keys);
        ProbeResult r = reader.result();
        EXPECT_TRUE(keys.empty());
        EXPECT_EQ(r.sixel, c.sixel);
        EXPECT_EQ(r.kitty, c.kitty);
        EXPECT_EQ(r.cellWidth, c.cellWidth);
        EXPECT_EQ(r.cellHeight, c.cellHeight);
        EXPECT_EQ(r.areaWidth, c.areaWidth);
        EXPECT_EQ(r.sixelWidth, c.sixelWidth);
    }
}

}  // namespace
}  // namespace arblex
