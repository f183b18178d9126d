// The real program in a pseudo-terminal for each kind of terminal it meets:
// fewer colours, the Linux console's palette, terminals and locales it refuses.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

#include "logged_program.h"
#include "pty_session.h"

namespace arblex {
namespace {

using namespace std::chrono_literals;

// How long a test waits for what it expects before calling the program hung:
// long enough for a machine with every core busy.
constexpr auto guard = 60s;

const std::string program = std::string(ARBLEX_BINARY_DIR) + "/arblex";

class TerminalKinds : public LoggedProgramTest {
  protected:
    TerminalKinds() : LoggedProgramTest("arblex-kinds") {}
};

// The console palette's last setting of an entry, as hex digits; "" when never set.
std::string lastConsoleSetting(const std::string& output, char entry) {
    // Searches from the end, so of several fade steps the latest counts. The match is four
    // characters long (ESC, ], P and the entry's digit), hence at + 4: from ESC]Pf2a2a2a it takes
    // 2a2a2a.
    size_t at = output.rfind(std::string("\x1b]P") + entry);
    return at == std::string::npos ? "" : output.substr(at + 4, 6);
}

// Checks both sides of the restoration: the terminal modes, read through the master side, where
// echo and line editing must be on again, and the escape sequences that turn autowrap on and drop
// the scrolling margins. A failed ASSERT returns from this helper alone, not from the calling
// test.
void expectTerminalRestored(const PtySession& session) {
    termios modes{};
    ASSERT_EQ(::tcgetattr(session.masterFd(), &modes), 0);
    EXPECT_NE(modes.c_lflag & ECHO, 0u);
    EXPECT_NE(modes.c_lflag & ICANON, 0u);
    const std::string& out = session.output();
    EXPECT_NE(out.rfind("\x1b[?7h"), std::string::npos);
    EXPECT_NE(out.rfind("\x1b[r"), std::string::npos);
    EXPECT_TRUE(session.screen().cursorVisible());
}

// ESC]R resets the Linux console's palette. It has to follow the last ESC]P, or a colour of the
// program's would stay. With no setting at all rfind gives npos, the greatest size_t, and the
// comparison fails too: the helper is for runs that did change the palette.
void expectConsolePaletteReset(const PtySession& session) {
    const std::string& out = session.output();
    size_t reset = out.rfind("\x1b]R");
    ASSERT_NE(reset, std::string::npos);
    EXPECT_GT(reset, out.rfind("\x1b]P"));
}

struct Kind {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string logHas;
    // True when the fade is to be read from ESC]P settings rather than from the colours of the
    // screen's cells; it also turns on the check for the palette reset.
    bool console;
};

TEST_F(TerminalKinds, QuestionMenuArticleAndExitInEachKindOfTerminal) {
    const Kind kinds[] = {
        {"forced 256 colours", {"--colors=256"}, {}, "colours: 256 (--colors=256)", false},
        {"forced 16 colours", {"--colors=16"}, {}, "colours: 16 (--colors=16)", false},
        {"forced Linux console", {"--colors=linux"}, {}, "colours: linux (--colors=linux)", true},
        {"screen without COLORTERM",
         {},
         {"TERM=screen-256color", "COLORTERM="},
         "colours: 256 (TERM=screen-256color: terminfo colors#256)",
         false},
        {"COLORTERM says 24-bit", {}, {}, "colours: 24bit (COLORTERM=truecolor)", false},
        {"the console in a non-UTF-8 locale",
         {"--colors=linux"},
         {"LC_ALL=C"},
         "glyphs as the console's PC characters",
         true},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        // The cases share one folder, so the previous log goes first; otherwise its text could
        // satisfy this case's check. Removing a file that does not exist is no error.
        std::filesystem::remove(directory_ / "log");
        PtySession session(program, directory_, environment(k.environment), 80, 25, k.arguments);
        ASSERT_TRUE(session.waitForText(4, "handle it?", guard));
        session.send("n");
        ASSERT_TRUE(session.waitFor(
            [&](const VtermScreen& s) {
                // Cell (15, 25) is the first character of the highlighted title, which is white
                // when the fade ends. On the console the palette entry itself fades, so the last
                // setting of f, entry 15, is read from the raw output instead.
                bool faded = k.console ? lastConsoleSetting(session.output(), 'f') == "ffffff"
                                       : s.cell(15, 25).foreground == 0xFFFFFF;
                return faded &&
                       (s.rowText(15).find("How we actually score ansis") != std::string::npos ||
                        session.output().find("How we actually score ansis") != std::string::npos);
            },
            guard));
        session.send("\x1b[B");
        session.send("\r");
        ASSERT_TRUE(session.waitFor(
            [&](const VtermScreen&) {
                return session.output().find("Information about ARBLEX") != std::string::npos &&
                       session.output().find("Done-O-Meter") != std::string::npos;
            },
            guard));
        // Marks where the answer to the next key begins, so that margins sent earlier do not
        // count.
        size_t before = session.output().size();
        session.send("\x1b[6~");  // page down: scrolled by the terminal
        ASSERT_TRUE(session.waitFor(
            [&](const VtermScreen&) {
                // Rows count from 1 here: 4 to 25 is the scrolling region under the three header
                // rows.
                return session.output().find("\x1b[4;25r", before) != std::string::npos;
            },
            guard));
        // Back at the menu before the second Esc: two at once would be one Alt-Esc.
        session.send("\x1b");
        ASSERT_TRUE(session.waitForText(16, "Information about ARBLEX", guard));
        session.send("\x1b");
        EXPECT_EQ(session.waitExit(guard), 0);
        expectTerminalRestored(session);
        if (k.console) expectConsolePaletteReset(session);
        EXPECT_NE(log().find(k.logHas), std::string::npos) << log();
    }
}

TEST_F(TerminalKinds, TheConsolesPcCharactersGoAsBytesAndItsCharacterMapComesBack) {
    // With --colors=linux this locale is accepted and the characters go out as single bytes; with
    // no option or with --colors=256 it is refused, see RefusedBeforeAnythingIsDrawn.
    PtySession session(program, directory_, environment({"LC_ALL=C"}), 80, 25, {"--colors=linux"});
    ASSERT_TRUE(session.waitForText(4, "handle it?", guard));
    session.send("n");
    ASSERT_TRUE(session.waitFor(
        [&](const VtermScreen&) { return lastConsoleSetting(session.output(), 'f') == "ffffff"; },
        guard));
    session.send("\x1b");
    EXPECT_EQ(session.waitExit(guard), 0);
    const std::string& out = session.output();
    EXPECT_NE(out.find("\x1b[11m"), std::string::npos);
    EXPECT_GT(out.rfind("\x1b[10m"), out.find("\x1b[11m"));
    EXPECT_NE(out.find('\xdb'), std::string::npos);          // a full block, one byte
    EXPECT_EQ(out.find("\xe2\x96\x88"), std::string::npos);  // not its UTF-8 form
}

TEST_F(TerminalKinds, EveryWayOutGivesTheConsoleItsPaletteBack) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGSEGV}) {
        SCOPED_TRACE(strsignal(signal));
        PtySession session(program, directory_, environment(), 80, 25, {"--colors=linux"});
        ASSERT_TRUE(session.waitForText(4, "handle it?", guard));
        session.send("n");
        // Any setting of entry f is enough: the signal may then land in the middle of the fade.
        // Sent before the first setting, it would leave expectConsolePaletteReset without the
        // ESC]P it needs.
        ASSERT_TRUE(session.waitFor(
            [&](const VtermScreen&) { return !lastConsoleSetting(session.output(), 'f').empty(); },
            guard));
        ::kill(session.pid(), signal);
        // The shell's custom of 128 plus the signal number: SIGTERM is 15 and gives 143, SIGSEGV
        // is 11 and gives 139.
        EXPECT_EQ(session.waitExit(guard), 128 + signal);
        expectTerminalRestored(session);
        expectConsolePaletteReset(session);
    }
}

// Compares 25 rows of 80 cells by character, background and foreground; the cursor is left out. A
// space shows no foreground, so two spaces may differ in it and still count as the same.
bool sameScreens(const VtermScreen& a, const VtermScreen& b) {
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            VtermCell x = a.cell(row, column), y = b.cell(row, column);
            if (x.character != y.character || x.background != y.background ||
                (x.character != U' ' && x.foreground != y.foreground)) {
                return false;
            }
        }
    }
    return true;
}

std::string screenText(const VtermScreen& screen) {
    std::string text;
    for (int row = 0; row < 25; ++row) text += "|" + screen.rowText(row) + "\n";
    return text;
}

// Two runs of the program side by side, keys sent to both: the other must
// come to show each screen the reference reached, cell for cell. Whichever
// run the test waits on, both terminals are read, so that each answers its
// program as a real terminal would: the probe at start gives up after a time,
// and a terminal the test left unread meanwhile would seem never to answer.
struct SideBySide {
    PtySession& reference;
    PtySession& other;
    void send(const std::string& keys) { reference.send(keys), other.send(keys); }
    // Waits until run shows what done looks for, reading the other run's terminal too.
    bool waitFor(PtySession& run, const std::function<bool(const VtermScreen&)>& done) {
        PtySession& beside = &run == &reference ? other : reference;
        return run.waitFor(
            [&](const VtermScreen& s) {
                beside.waitFor([](const VtermScreen&) { return false; }, 1ms);
                return done(s);
            },
            guard);
    }
    bool waitForText(PtySession& run, int row, const std::string& text) {
        return waitFor(run, [&](const VtermScreen& s) {
            return s.rowText(row).find(text) != std::string::npos;
        });
    }
    void reachSame(const char* where) {
        SCOPED_TRACE(where);
        EXPECT_TRUE(waitFor(
            other, [&](const VtermScreen& s) { return sameScreens(s, reference.screen()); }))
            << "the reference shows\n"
            << screenText(reference.screen()) << "the other shows\n"
            << screenText(other.screen());
    }
    // The question, then the menu once its fade has ended.
    void reachMenu() {
        ASSERT_TRUE(waitForText(reference, 4, "handle it?"));
        reachSame("the question");
        send("n");
        ASSERT_TRUE(waitFor(
            reference, [](const VtermScreen& s) { return s.cell(15, 25).foreground == 0xFFFFFF; }));
        reachSame("the menu");
    }
};

// A terminal that ignores the repeat, scrolling and margins (or does not answer
// at all) is told neither, and shows each screen cell for cell as one that does
// them: each screen is reached in the full terminal first, then the other must
// come to show exactly that.
TEST_F(TerminalKinds, ATerminalThatIgnoresRepeatAndScrollingShowsEveryScreenCellForCell) {
    struct Case {
        const char* name;
        TerminalTraits ignored;
        const char* logHas;
    } cases[] = {
        {"ignores repeat, scrolling and margins",
         {true, true, true, false},
         "repeat (CSI b): no; scrolling in margins: no"},
        {"never answers", {.reports = true}, "no reply in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(directory_ / "log");
        PtySession full(program, directory_, {"SDL_AUDIODRIVER=dummy"});
        PtySession lacking(program, directory_, environment(), 80, 25, {}, {}, c.ignored);
        SideBySide runs{full, lacking};
        auto reachSame = [&](const char* where) { runs.reachSame(where); };
        auto both = [&](const std::string& keys) { runs.send(keys); };
        ASSERT_NO_FATAL_FAILURE(runs.reachMenu());
        both("\x1b[B\r");
        ASSERT_TRUE(runs.waitForText(full, 1, "Done-O-Meter"));
        for (int line = 0; line < 3; ++line) {
            std::string last = full.screen().rowText(24);
            both("\x1b[B");
            ASSERT_TRUE(runs.waitForText(full, 23, last));
            reachSame("a line further");
        }
        both("\x1b[6~");
        std::string bottom = full.screen().rowText(24);
        ASSERT_TRUE(
            runs.waitFor(full, [&](const VtermScreen& s) { return s.rowText(24) != bottom; }));
        reachSame("a page further");
        both("\x1b");
        ASSERT_TRUE(runs.waitForText(full, 16, "Information about ARBLEX"));
        reachSame("back at the menu");
        both("\x1b");
        EXPECT_EQ(lacking.waitExit(guard), 0);
        EXPECT_EQ(full.waitExit(guard), 0);
        EXPECT_TRUE(sameScreens(lacking.screen(), full.screen()));
        EXPECT_NE(log().find(c.logHas), std::string::npos) << log();
        // The probe's own repeat and margins, and nothing of the kind after.
        auto count = [&](const char* pattern) {
            const std::string& out = lacking.output();
            std::regex re(pattern);
            return std::distance(std::sregex_iterator(out.begin(), out.end(), re),
                                 std::sregex_iterator());
        };
        EXPECT_EQ(count("\x1b\\[[0-9]*b"), 1);
        EXPECT_EQ(count("\x1b\\[[0-9]+;[0-9]+r"), 1);
    }
}

void expectUserPalette(const VtermScreen& screen) {
    for (int c = 0; c < 16; ++c) EXPECT_EQ(screen.paletteColour(c), userPalette[c]) << c;
}

// Moves on by one character after a match, so overlapping ones count: aa occurs twice in aaa. An
// empty pattern would give the length of the text plus one.
size_t occurrences(const std::string& text, const std::string& pattern) {
    size_t count = 0;
    for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1))
        ++count;
    return count;
}

// A terminal that says its colours when asked fades by its palette, no cell
// painted in 24-bit until the end, and shows every screen as a 24-bit one
// does; at the end the picture stays and the terminal has its own colours
// back. --keep-palette leaves its colours alone.
TEST_F(TerminalKinds, ATerminalThatSaysItsColoursFadesByItsPaletteAndGetsItBack) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        // False where the option forbids touching the palette: the output and the log must then
        // hold no trace of OSC 4.
        bool palette;
    } cases[] = {{"says its colours", {}, true}, {"--keep-palette", {"--keep-palette"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(directory_ / "log");
        PtySession full(program, directory_, {"SDL_AUDIODRIVER=dummy"});
        PtySession own(program, directory_, environment(), 80, 25, c.arguments, {},
                       {.palette = true});
        SideBySide runs{full, own};
        ASSERT_NO_FATAL_FAILURE(runs.reachMenu());
        // A copy taken before Esc: what leaving the program writes may hold 24-bit colours, which
        // the check below must not see.
        const std::string untilMenu = own.output();
        runs.send("\x1b");
        EXPECT_EQ(own.waitExit(guard), 0);
        EXPECT_EQ(full.waitExit(guard), 0);
        EXPECT_TRUE(sameScreens(own.screen(), full.screen()));
        expectUserPalette(own.screen());
        expectTerminalRestored(own);
        if (c.palette) {
            // 38;2; begins a 24-bit foreground colour; finding none up to the menu means the fades
            // did not paint cells that way.
            EXPECT_EQ(untilMenu.find("38;2;"), std::string::npos);
            // The whole palette first, then at least some of the fades' steps.
            EXPECT_GT(occurrences(untilMenu, ";rgb:"), 16u);
            EXPECT_NE(log().find("fades by the terminal's palette (OSC 4)"), std::string::npos)
                << log();
        } else {
            EXPECT_EQ(own.output().find("\x1b]4;"), std::string::npos);
            EXPECT_EQ(log().find("OSC 4"), std::string::npos) << log();
        }
    }
}

TEST_F(TerminalKinds, EveryWayOutGivesATerminalItsOwnColoursBack) {
    for (int signal : {SIGTERM, SIGINT, SIGSEGV}) {
        SCOPED_TRACE(strsignal(signal));
        PtySession session(program, directory_, environment(), 80, 25, {}, {}, {.palette = true});
        ASSERT_TRUE(session.waitForText(4, "handle it?", guard));
        session.send("n");
        // Waits for entry 15 to reach full white, where the fade takes it, so that the signal
        // finds a changed palette to give back.
        ASSERT_TRUE(session.waitFor(
            [](const VtermScreen& s) { return s.paletteColour(15) == 0xFFFFFF; }, guard));
        ::kill(session.pid(), signal);
        EXPECT_EQ(session.waitExit(guard), 128 + signal);
        expectTerminalRestored(session);
        expectUserPalette(session.screen());
    }
}

struct Refusal {
    const char* name;
    std::vector<std::string> environment;
    std::vector<std::string> arguments;
    // 1 when the terminal or the locale is refused, 2 for arguments the program does not take, 0
    // when help was asked for.
    int status;
    std::string messageHas;
};

TEST_F(TerminalKinds, RefusedBeforeAnythingIsDrawn) {
    const Refusal cases[] = {
        {"a dumb terminal", {"TERM=dumb"}, {}, 1, "cannot place the cursor"},
        {"a non-UTF-8 locale", {"LC_ALL=C"}, {}, 1, "not UTF-8; start ARBLEX with LANG=C.UTF-8"},
        {"a non-UTF-8 locale with 256 colours", {"LC_ALL=C"}, {"--colors=256"}, 1, "LANG=C.UTF-8"},
        {"an unknown colour depth", {}, {"--colors=8"}, 2, "usage:"},
        {"another argument", {}, {"--fast"}, 2, "--colors=24bit|256|16|linux"},
        {"asked for help", {}, {"--help"}, 0, "--colors=24bit|256|16|linux"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession session(program, directory_, environment(c.environment), 80, 25, c.arguments);
        // No key is sent, so the program has to end by itself; if it asked its question instead,
        // the wait would run into the guard.
        EXPECT_EQ(session.waitExit(guard), c.status);
        EXPECT_NE(session.output().find(c.messageHas), std::string::npos) << session.output();
        EXPECT_EQ(session.output().find("\x1b["), std::string::npos);  // nothing drawn
    }
}

}  // namespace
}  // namespace arblex
