/*
 * Tests how facts about a terminal become a profile. Small builders make a TerminalFacts by hand;
 * chooseProfile turns it, with an optional forced depth, into a profile, or returns nothing and
 * fills error when the terminal cannot be used. Tables of cases then compare depth, scrolling,
 * glyph repeats and palette setting. The last test sets the environment and reads the facts
 * through readTerminalFacts, so it depends on the terminfo entries installed on the machine.
 */
#include "host/terminal/terminal_profile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace arblex {
namespace {

// Grants cursor addressing and each way of scrolling, and tests take away what they want missing.
// repeat is left at its default and set by the test that needs it; utf8Locale keeps its default
// too, which the UTF-8 cases rely on.
TerminalFacts described(const std::string& term, int colours, bool rgb = false) {
    TerminalFacts f;
    f.term = term;
    f.described = true;
    f.colours = colours;
    f.rgb = rgb;
    f.cursorAddress = true;
    f.scrollRegion = true;
    f.parameterScroll = true;
    f.indexScroll = true;
    return f;
}

// Takes the facts by value, so the builders can be nested without touching the caller's copy.
TerminalFacts withColorTerm(TerminalFacts f, const std::string& value) {
    f.colorTerm = value;
    return f;
}

TerminalFacts linuxConsole() {
    TerminalFacts f = described("linux", 8);
    f.parameterScroll = false;  // the console has csr, ind and ri only
    return f;
}

TerminalFacts unknown(const std::string& term) {
    // described stays at its default here, which stands for a TERM without a terminfo entry.
    TerminalFacts f;
    f.term = term;
    return f;
}

TerminalFacts nonUtf8(TerminalFacts f) {
    f.utf8Locale = false;
    // The name glibc gives the plain C locale's character set; refusals and reasons quote it.
    f.codeset = "ANSI_X3.4-1968";
    return f;
}

struct Choice {
    const char* name;
    TerminalFacts facts;
    // Empty when no --colors option is given.
    std::optional<ColourDepth> forced;
    ColourDepth depth;
    ScrollForm scroll;
    // A piece the reason must contain, not the whole text.
    std::string reasonHas;
};

// Repeating a glyph (CSI n b) only where terminfo has rep, and never for the
// console, which has none even when it is forced on a terminal that does.
TEST(TerminalProfile, RepeatsGlyphsOnlyWhereTerminfoSaysSo) {
    TerminalFacts xterm = described("xterm-256color", 256);
    xterm.repeat = true;
    TerminalFacts guessed = unknown("mystery");
    guessed.repeat = true;  // never read without an entry; ignored all the same
    // Three things have to hold: an entry exists, it has rep, and the depth is not the console's.
    // The forced 16-colour row shows that forcing another depth leaves repeats alone.
    const struct {
        const char* name;
        TerminalFacts facts;
        std::optional<ColourDepth> forced;
        bool repeat;
    } cases[] = {
        {"xterm with rep", xterm, std::nullopt, true},
        {"xterm with rep, forced 16", xterm, ColourDepth::ansi16, true},
        {"xterm with rep, forced console", xterm, ColourDepth::linuxConsole, false},
        {"without rep", described("screen-256color", 256), std::nullopt, false},
        {"no terminfo entry", guessed, std::nullopt, false},
    };
    for (const auto& c : cases) {
        std::string error;
        auto profile = chooseProfile(c.facts, c.forced, error);
        // Fatal, because the next line dereferences the profile.
        ASSERT_TRUE(profile) << c.name << ": " << error;
        EXPECT_EQ(profile->repeatGlyph, c.repeat) << c.name;
    }
}

TEST(TerminalProfile, ColourDepthAndScrollingFromTheEnvironmentAndTerminfo) {
    // The rows fix an order: a forced depth wins over COLORTERM and TERM=linux, TERM=linux over
    // COLORTERM, and COLORTERM over the colour count, but only as truecolor or 24bit; yes is
    // ignored and 256 stands. Forcing changes the depth alone: the console forced in xterm keeps
    // parameter scrolling, and 24-bit on the real console keeps index. Without an entry or
    // COLORTERM the choice falls to 256 colours and parameter scrolling.
    const Choice cases[] = {
        {"COLORTERM truecolor", withColorTerm(described("xterm-256color", 256), "truecolor"),
         std::nullopt, ColourDepth::trueColour, ScrollForm::parameter, "COLORTERM=truecolor"},
        {"COLORTERM 24bit", withColorTerm(described("xterm", 8), "24bit"), std::nullopt,
         ColourDepth::trueColour, ScrollForm::parameter, "COLORTERM=24bit"},
        {"terminfo RGB", described("xterm-direct", 0x1000000, true), std::nullopt,
         ColourDepth::trueColour, ScrollForm::parameter, "RGB"},
        {"screen-256color", described("screen-256color", 256), std::nullopt, ColourDepth::xterm256,
         ScrollForm::parameter, "colors#256"},
        {"COLORTERM of another kind", withColorTerm(described("tmux-256color", 256), "yes"),
         std::nullopt, ColourDepth::xterm256, ScrollForm::parameter, "colors#256"},
        {"xterm with 8 colours", described("xterm", 8), std::nullopt, ColourDepth::ansi16,
         ScrollForm::parameter, "colors#8"},
        {"the Linux console", linuxConsole(), std::nullopt, ColourDepth::linuxConsole,
         ScrollForm::index, "TERM=linux"},
        {"the Linux console despite COLORTERM", withColorTerm(linuxConsole(), "truecolor"),
         std::nullopt, ColourDepth::linuxConsole, ScrollForm::index, "TERM=linux"},
        {"no terminfo entry", unknown("foo-term"), std::nullopt, ColourDepth::xterm256,
         ScrollForm::parameter, "no terminfo entry"},
        {"no terminfo entry, COLORTERM", withColorTerm(unknown("foo-term"), "truecolor"),
         std::nullopt, ColourDepth::trueColour, ScrollForm::parameter, "COLORTERM"},
        {"--colors=256 over COLORTERM",
         withColorTerm(described("xterm-256color", 256), "truecolor"), ColourDepth::xterm256,
         ColourDepth::xterm256, ScrollForm::parameter, "--colors=256"},
        {"--colors=linux in xterm", described("xterm-256color", 256), ColourDepth::linuxConsole,
         ColourDepth::linuxConsole, ScrollForm::parameter, "--colors=linux"},
        {"--colors=24bit on the console", linuxConsole(), ColourDepth::trueColour,
         ColourDepth::trueColour, ScrollForm::index, "--colors=24bit"},
    };
    for (const Choice& c : cases) {
        std::string error;
        auto profile = chooseProfile(c.facts, c.forced, error);
        ASSERT_TRUE(profile) << c.name << ": " << error;
        EXPECT_EQ(profile->depth, c.depth) << c.name;
        EXPECT_EQ(profile->scroll, c.scroll) << c.name;
        EXPECT_NE(profile->reason.find(c.reasonHas), std::string::npos)
            << c.name << ": " << profile->reason;
        EXPECT_FALSE(profile->cp437Bytes) << c.name;
    }
}

TEST(TerminalProfile, WithoutAScrollRegionTheFrameDiffDoesAll) {
    TerminalFacts f = described("vt52ish", 8);
    // parameterScroll and indexScroll are still true, so the missing region alone rules scrolling
    // out.
    f.scrollRegion = false;
    std::string error;
    EXPECT_EQ(chooseProfile(f, std::nullopt, error)->scroll, ScrollForm::none);
}

TEST(TerminalProfile, BrightBackgroundsOnlyWhereTheTerminalHasSixteenColours) {
    std::string error;
    // Eight and sixteen colours both get depth ansi16, so the depth cannot tell them apart; this
    // flag does. A forced ansi16 without an entry counts as sixteen.
    EXPECT_FALSE(chooseProfile(described("xterm", 8), std::nullopt, error)->brightBackgrounds);
    EXPECT_TRUE(chooseProfile(described("rxvt", 16), std::nullopt, error)->brightBackgrounds);
    EXPECT_TRUE(chooseProfile(unknown("foo"), ColourDepth::ansi16, error)->brightBackgrounds);
}

// Asking for the colours is claimed where there are 16 of them to set: not with
// eight, and not on the console, which has its own setting.
TEST(TerminalProfile, SettingThePaletteIsClaimedWhereThereAreSixteenColours) {
    // Forcing the console in xterm drops the claim even with 256 colours. It is only a claim:
    // confirmByProbe can still withdraw it.
    const struct {
        const char* name;
        TerminalFacts facts;
        std::optional<ColourDepth> forced;
        bool setsPalette;
    } cases[] = {
        {"24-bit", withColorTerm(described("xterm-256color", 256), "truecolor"), std::nullopt,
         true},
        {"256 colours", described("xterm-256color", 256), std::nullopt, true},
        {"16 colours", described("rxvt", 16), std::nullopt, true},
        {"8 colours", described("xterm", 8), std::nullopt, false},
        {"the console", linuxConsole(), std::nullopt, false},
        {"--colors=linux in xterm", described("xterm-256color", 256), ColourDepth::linuxConsole,
         false},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(chooseProfile(c.facts, c.forced, error)->setsPalette, c.setsPalette) << c.name;
    }
}

TEST(TerminalProfile, RefusalsSayWhyAndWhatHelps) {
    // Here terminfo itself lacks cursor addressing. The TERM=dumb rows are refused by name:
    // described gives dumb a cursor address, and other unknown terminals are accepted.
    TerminalFacts noCursor = described("glass", 0);
    noCursor.cursorAddress = false;
    // The last row forces 256 colours and is still refused, as the depth does not change the
    // locale's character set.
    struct Case {
        const char* name;
        TerminalFacts facts;
        std::optional<ColourDepth> forced;
        std::string messageHas;
    } cases[] = {
        {"TERM=dumb", described("dumb", -1), std::nullopt, "TERM=dumb) cannot place the cursor"},
        {"dumb without an entry", unknown("dumb"), std::nullopt, "cannot place the cursor"},
        {"no cursor addressing", noCursor, std::nullopt, "TERM=glass) cannot place the cursor"},
        {"a non-UTF-8 locale", nonUtf8(described("xterm-256color", 256)), std::nullopt,
         "ANSI_X3.4-1968, not UTF-8; start ARBLEX with LANG=C.UTF-8"},
        {"a non-UTF-8 locale, forced 256", nonUtf8(described("xterm-256color", 256)),
         ColourDepth::xterm256, "LANG=C.UTF-8"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(chooseProfile(c.facts, c.forced, error)) << c.name;
        EXPECT_NE(error.find(c.messageHas), std::string::npos) << c.name << ": " << error;
    }
}

TEST(TerminalProfile, TheConsoleInANonUtf8LocaleGetsItsOwnCharacters) {
    // Two ways to the console: TERM=linux, or --colors=linux in an xterm. The same locale is
    // refused for a 256-colour xterm, which is not sent CP437 bytes. The optionals are spelled out
    // so that both pairs have one type.
    for (auto [facts, forced] :
         {std::pair{nonUtf8(linuxConsole()), std::optional<ColourDepth>{}},
          std::pair{nonUtf8(described("xterm", 8)), std::optional{ColourDepth::linuxConsole}}}) {
        std::string error;
        auto profile = chooseProfile(facts, forced, error);
        ASSERT_TRUE(profile) << error;
        EXPECT_TRUE(profile->cp437Bytes);
        EXPECT_FALSE(profile->synchronizedOutput);
        EXPECT_NE(profile->reason.find("ANSI_X3.4-1968"), std::string::npos);
    }
}

TEST(TerminalProfile, ColourNamesOfTheCommandLine) {
    for (auto depth : {ColourDepth::trueColour, ColourDepth::xterm256, ColourDepth::ansi16,
                       ColourDepth::linuxConsole}) {
        EXPECT_EQ(colourDepthNamed(colourDepthName(depth)), depth);
    }
    EXPECT_EQ(colourDepthNamed("24bit"), ColourDepth::trueColour);
    // Eight colours have no name of their own; such terminals run as ansi16.
    EXPECT_EQ(colourDepthNamed("8"), std::nullopt);
    EXPECT_EQ(colourDepthNamed(""), std::nullopt);
}

// The system's own terminfo entries, read as the program reads them.
TEST(TerminalProfile, RealTerminfoEntries) {
    struct Case {
        const char* term;
        ColourDepth depth;
        ScrollForm scroll;
        bool refused;
        bool repeat;  // only terminfo's word for it: REP lost would lose cells
    } cases[] = {
        {"xterm-256color", ColourDepth::xterm256, ScrollForm::parameter, false, true},
        {"screen-256color", ColourDepth::xterm256, ScrollForm::parameter, false, false},
        {"xterm", ColourDepth::ansi16, ScrollForm::parameter, false, true},
        {"linux", ColourDepth::linuxConsole, ScrollForm::index, false, false},
        {"no-such-terminal-anywhere", ColourDepth::xterm256, ScrollForm::parameter, false, false},
        {"dumb", ColourDepth::trueColour, ScrollForm::none, true, false},
    };
    // LC_ALL outranks the other locale variables, and the empty COLORTERM keeps the machine's own
    // value from deciding the depth. All three have to be set before readTerminalFacts looks at
    // them.
    for (const Case& c : cases) {
        ::setenv("TERM", c.term, 1);
        ::setenv("COLORTERM", "", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        TerminalFacts facts = readTerminalFacts();
        EXPECT_TRUE(facts.utf8Locale) << c.term << ": " << facts.codeset;
        std::string error;
        auto profile = chooseProfile(facts, std::nullopt, error);
        EXPECT_EQ(!profile, c.refused) << c.term << ": " << error;
        // A refused terminal has no profile to compare, so the depth and scroll in its row are
        // never read.
        if (!profile) continue;
        EXPECT_EQ(profile->depth, c.depth) << c.term;
        EXPECT_EQ(profile->scroll, c.scroll) << c.term;
        EXPECT_EQ(profile->repeatGlyph, c.repeat) << c.term;
    }
    ::setenv("LC_ALL", "C", 1);
    EXPECT_FALSE(readTerminalFacts().utf8Locale);
}

}  // namespace
}  // namespace arblex
