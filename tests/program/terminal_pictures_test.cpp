// The real program in a pseudo-terminal whose answers to the start-up probe
// are scripted: terminals that draw pictures or not, answer late, twice, or
// with garbage; and every way out of the picture, which leaves no image and
// the screen in cells.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "logged_program.h"
#include "picture_decoder.h"
#include "pty_session.h"

namespace arblex {
namespace {

using namespace std::chrono_literals;

constexpr auto guard = 60s;  // long enough for a machine with every core busy
const std::string program = std::string(ARBLEX_BINARY_DIR) + "/arblex";

// The cursor reports every probe ends with, as a terminal doing both answers them.
const std::string reports = "\x1b[2;4R\x1b[6;1R\x1b[3;1R";
const std::string sixelAnswer = "\x1b[?2;0;1000;1000S\x1b[6;16;9t\x1b[4;400;720t\x1b[?63;1;2;4c";
const std::string kittyAnswer = "\x1b_Gi=31;OK\x1b\\\x1b[6;16;9t\x1b[?62;22c";

std::string colourAnswer() {
    std::string s;
    for (int c = 0; c < 16; ++c) s += "\x1b]4;" + std::to_string(c) + ";rgb:10/20/30\x1b\\";
    return s;
}

class TerminalPictures : public LoggedProgramTest {
  protected:
    TerminalPictures() : LoggedProgramTest("arblex-pictures") {}
    // Starts the program in a terminal that answers nothing by itself, and
    // answers its probe with what the script says once all of it is asked.
    std::unique_ptr<PtySession> start(const std::vector<std::string>& arguments,
                                      const std::string& answer,
                                      std::vector<std::string> extra = {}) {
        std::filesystem::remove(directory_ / "log");
        auto session =
            std::make_unique<PtySession>(program, directory_, environment(extra), 80, 25, arguments,
                                         std::function<void()>{}, TerminalTraits{.reports = true});
        EXPECT_TRUE(session->waitFor(
            [&](const VtermScreen&) { return occurrences(session->output(), "\x1b[6n") == 3; },
            guard));
        session->send(answer);
        return session;
    }
};

// Only the reader's key answers the question, whatever the terminal sends
// around it and however late.
TEST_F(TerminalPictures, HostileProbeRepliesNeverAnswerTheQuestion) {
    struct Case {
        const char* name;
        std::string answer, later;
        std::chrono::milliseconds after;
        int dropped;  // as the log counts them
    };
    const std::string rows999 = "\x1b[" + std::string(999, '9') + ";1R";
    const Case cases[] = {
        {"the answer twice, the second 150 ms later", colourAnswer() + kittyAnswer + reports,
         colourAnswer() + kittyAnswer + reports, 150ms, 22},
        {"malformed reports", "\x1b[12;R\x1b[;5R" + reports, "\x1b[12;R\x1b[;5R", 10ms, 4},
        {"a 999-digit row", rows999 + reports, rows999, 10ms, 2},
        {"the colours 300 ms after the reports", reports, colourAnswer(), 300ms, 16},
        {"no answer, then all of it 600 ms late", "", colourAnswer() + sixelAnswer + reports, 600ms,
         23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = start({"--cells"}, c.answer);
        std::this_thread::sleep_for(c.after);
        session->send(c.later);
        ASSERT_TRUE(session->waitForText(4, "handle it?", guard));
        session->send("y");
        ASSERT_TRUE(session->waitForText(4, "handle it? Yeah", guard))
            << session->screen().rowText(4);
        session->send("\x03");
        EXPECT_EQ(session->waitExit(guard), 128 + SIGINT);
        std::smatch dropped;
        const std::string said = log();
        ASSERT_TRUE(std::regex_search(said, dropped, std::regex("([0-9]+) of its replies dropped")))
            << said;
        EXPECT_EQ(std::stoi(dropped[1]), c.dropped);
    }
}

// The probe's table: which terminals take the picture, in which protocol.
TEST_F(TerminalPictures, EachTerminalTakesThePathItsAnswersSay) {
    struct Case {
        const char* name;
        std::string answer;
        std::vector<std::string> environment;
        std::string path;  // as the log names it
        const char* streamHas;
    };
    const Case cases[] = {
        {"sixel", sixelAnswer + reports, {}, "pictures: sixel", "\x1bP"},
        {"kitty", kittyAnswer + reports, {}, "pictures: kitty graphics", "\x1b_Ga=t"},
        {"both",
         "\x1b_Gi=31;OK\x1b\\" + sixelAnswer + reports,
         {},
         "pictures: kitty graphics",
         "\x1b_Ga=t"},
        {"neither", "\x1b[6;16;9t\x1b[?62;22c" + reports, {}, "pictures: cells (neither", nullptr},
        {"garbage",
         "\x1b_Gi=31;EBADF\x1b\\\x1b[?2;3;0S\x1b[?4;;c\x1b[6;;9t" + reports,
         {},
         "pictures: cells (neither",
         nullptr},
        {"tmux",
         sixelAnswer + reports,
         {"TMUX=/tmp/tmux-1/default,1,0"},
         "pictures: cells (inside tmux",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = start({}, c.answer, c.environment);
        // The question itself is in the picture, where there is one.
        ASSERT_TRUE(session->waitFor(
            [&](const VtermScreen&) { return log().find("arblex: colours:") != std::string::npos; },
            guard));
        ASSERT_TRUE(session->waitFor(
            [&](const VtermScreen&) { return log().find("arblex: colours:") != std::string::npos; },
            guard));
        const std::string said = log();
        // An answer slower than a local terminal's keeps cells, as it says:
        // on a machine this busy the test sees that path instead.
        const bool late = said.find("but the answer took") != std::string::npos;
        if (late) {
            EXPECT_NE(said.find("pictures: cells"), std::string::npos) << said;
        } else {
            EXPECT_NE(said.find(c.path), std::string::npos) << said;
        }
        if (c.streamHas != nullptr && !late) {
            EXPECT_TRUE(session->waitFor(
                [&](const VtermScreen&) {
                    return session->output().find(c.streamHas) != std::string::npos;
                },
                guard));
        }
        session->send("\x03");
        EXPECT_EQ(session->waitExit(guard), 128 + SIGINT);
        if (c.streamHas == nullptr) {
            EXPECT_EQ(session->output().find("\x1bP"), std::string::npos);
            EXPECT_EQ(session->output().find("\x1b_Ga=t"), std::string::npos);
        }
    }
    // A terminal that answers, but later than a local one would.
    auto session = start({}, "");
    std::this_thread::sleep_for(150ms);
    session->send(sixelAnswer + reports);
    ASSERT_TRUE(session->waitForText(4, "handle it?", guard));  // in cells
    session->send("\x03");
    EXPECT_EQ(session->waitExit(guard), 128 + SIGINT);
    EXPECT_NE(log().find("pictures: cells (device attributes with 4 (sixel), but the answer took"),
              std::string::npos)
        << log();
}

// A sixel terminal is asked where an image a cell high on its last row
// leaves the cursor; where it scrolled (a row up, or a line begun below the
// image, as xterm does), each image ending on the last row is followed by
// the scroll back and the top row again.
TEST_F(TerminalPictures, WhereAnImageOnTheLastRowScrollsTheTerminalItIsScrolledBack) {
    struct Case {
        const char* name;
        std::string report;
        bool scrolls;
    };
    const Case cases[] = {
        {"a row up, beside the image, as xterm", "\x1b[24;6R", true},
        {"a line begun below it", "\x1b[25;1R", true},
        {"beside the image on the last row", "\x1b[25;6R", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = start({"--pictures"}, sixelAnswer + reports);
        ASSERT_TRUE(session->waitFor(
            [&](const VtermScreen&) { return occurrences(session->output(), "\x1b[6n") == 4; },
            guard));
        // The question: an image at the last row's fifth column, then the cursor asked.
        const std::string& out = session->output();
        EXPECT_NE(out.find("\x1b[25;5H\x1bP"), std::string::npos);
        const size_t asking = out.rfind("\x1b[6n");
        session->send(c.report);
        ASSERT_TRUE(session->waitFor(
            [&](const VtermScreen&) { return log().find("arblex: colours:") != std::string::npos; },
            guard));
        const std::string said = log();
        EXPECT_NE(said.find(c.scrolls ? "an image ending on the last row scrolls the terminal"
                                      : "an image ending on the last row leaves the terminal"),
                  std::string::npos)
            << said;
        // The question's picture covers the last row: scrolled back where it scrolls.
        ASSERT_TRUE(session->waitFor(
            [&](const VtermScreen&) {
                return session->output().find("\x1bP", asking) != std::string::npos;
            },
            guard));
        if (c.scrolls) {
            ASSERT_TRUE(session->waitFor(
                [&](const VtermScreen&) {
                    return session->output().find("\x1b[T\x1b[0m\x1b[1;1H\x1bP", asking) !=
                           std::string::npos;
                },
                guard));
        }
        session->send("\x03");
        EXPECT_EQ(session->waitExit(guard), 128 + SIGINT);
        if (!c.scrolls) {
            EXPECT_EQ(session->output().find("\x1b[T"), std::string::npos);
        }
    }
}

// A stop gives the cursor back with the rest; the resume takes it again
// with the picture, so that no cursor blinks over it.
TEST_F(TerminalPictures, AResumedPictureHidesTheCursorAgain) {
    auto session = start({"--pictures"}, sixelAnswer + reports);
    const std::string& out = session->output();
    ASSERT_TRUE(session->waitFor(
        [&](const VtermScreen&) {
            return out.find("\x1bP", out.rfind("\x1b[6n")) != std::string::npos;
        },
        guard));
    // The program leads its own session, so the stop resumes at once, as
    // after fg: the terminal given back, then taken again with the picture.
    const size_t before = out.size();
    ::kill(session->pid(), SIGTSTP);
    ASSERT_TRUE(session->waitFor(
        [&](const VtermScreen&) {
            const size_t given = out.find("\x1b[?8452l", before);
            return given != std::string::npos && out.find("\x1bP", given) != std::string::npos;
        },
        guard));
    EXPECT_NE(out.find("\x1b[?25h", before), std::string::npos);
    EXPECT_FALSE(session->screen().cursorVisible());
    EXPECT_GT(out.rfind("\x1b[?8452h"), out.rfind("\x1b[?8452l"));
    session->send("\x03");
    EXPECT_EQ(session->waitExit(guard), 128 + SIGINT);
}

// Too small a terminal shows the notice in cells with the images gone, as
// the cell path does; back at 80x25 the picture comes back whole.
TEST_F(TerminalPictures, ASmallTerminalGetsTheNoticeWithoutTheImages) {
    auto session = start({"--pictures"}, kittyAnswer + reports);
    auto after = [&](const std::string& text, size_t from) {
        return session->output().find(text, from) != std::string::npos;
    };
    ASSERT_TRUE(session->waitFor([&](const VtermScreen&) { return after("\x1b_Ga=t", 0); }, guard));
    const size_t shrunk = session->output().size();
    session->resize(60, 20);
    ASSERT_TRUE(session->waitForText(0, "ARBLEX needs 80x25; this terminal is now 60x20", guard));
    const std::string notice = session->output().substr(shrunk);
    test::PictureCanvas canvas(720, 400, 9, 16);
    canvas.feed(session->output());
    EXPECT_EQ(canvas.kittyImages(), 0);
    // A frame may still have been on its way; none comes after the notice.
    EXPECT_EQ(notice.find("\x1b_Ga=t", notice.find("ARBLEX needs")), std::string::npos);
    const size_t grown = session->output().size();
    session->resize(80, 25);
    ASSERT_TRUE(session->waitFor(
        [&](const VtermScreen&) {
            test::PictureCanvas whole(720, 400, 9, 16);
            whole.feed(session->output().substr(grown));
            return whole.kittyPlacements() == 25;  // each text row placed
        },
        guard));
    session->send("\x03");
    EXPECT_EQ(session->waitExit(guard), 128 + SIGINT);
}

// Every way out: the images gone, the screen in cells, the modes given back.
TEST_F(TerminalPictures, EveryWayOutLeavesTheScreenInCells) {
    struct Way {
        const char* name;
        int signal;  // 0: the keys that leave the issue
        int status;
    };
    const Way ways[] = {
        {"the closing screen", 0, 0},
        {"Ctrl-C", SIGINT, 128 + SIGINT},
        {"SIGTERM", SIGTERM, 128 + SIGTERM},
        {"SIGHUP", SIGHUP, 128 + SIGHUP},
    };
    // The closing screen as the cell path leaves it.
    std::vector<std::string> closing;
    {
        auto cells = start({"--cells"}, reports);
        ASSERT_TRUE(cells->waitForText(4, "handle it?", guard));
        cells->send("n");
        ASSERT_TRUE(cells->waitFor(
            [&](const VtermScreen& s) { return s.cell(15, 25).foreground == 0xFFFFFF; }, guard));
        cells->send("\x1b");
        ASSERT_EQ(cells->waitExit(guard), 0);
        for (int row = 0; row < 25; ++row) closing.push_back(cells->screen().rowText(row));
    }
    for (const std::string& answer : {sixelAnswer, kittyAnswer}) {
        const bool kitty = answer == kittyAnswer;
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(kitty ? "kitty, " : "sixel, ") + way.name);
            auto session = start({"--pictures"}, answer + reports);
            // The question is in the picture; the menu's fade-in is twenty pictures on.
            const std::string image = kitty ? "\x1b_Ga=t" : "\x1bP";
            auto images = [&] { return occurrences(session->output(), image); };
            ASSERT_TRUE(session->waitFor([&](const VtermScreen&) { return images() > 0; }, guard));
            const int question = images();
            session->send("n");
            ASSERT_TRUE(session->waitFor(
                [&](const VtermScreen&) { return images() > question + 20 * (kitty ? 25 : 1); },
                guard));
            if (way.signal == SIGINT) {
                session->send("\x03");
            } else if (way.signal != 0) {
                ::kill(session->pid(), way.signal);
            } else {
                session->send("\x1b");
            }
            EXPECT_EQ(session->waitExit(guard), way.status);
            const std::string& out = session->output();
            // No image left: kitty's deleted by number, sixel's erased with the screen.
            test::PictureCanvas canvas(720, 400, 9, 16);
            canvas.feed(out);
            EXPECT_EQ(canvas.kittyImages(), 0);
            if (!kitty) {
                EXPECT_LT(out.rfind("\x1bP"), out.rfind("\x1b[2J"));
            }
            // The screen in cells: the closing screen, or the menu where it was left.
            if (way.signal == 0) {
                for (int row = 0; row < 25; ++row)
                    EXPECT_EQ(session->screen().rowText(row), closing[row]) << row;
            } else {
                // The screen the signal came on (the question or the menu), mid-fade or after.
                int written = 0;
                for (int row = 0; row < 25; ++row)
                    written += !session->screen().rowText(row).empty();
                EXPECT_GT(written, 0);
            }
            if (way.signal != SIGHUP) {
                termios modes{};
                ASSERT_EQ(::tcgetattr(session->masterFd(), &modes), 0);
                EXPECT_NE(modes.c_lflag & ECHO, 0u);
            }
            EXPECT_GT(out.rfind("\x1b[?8452l"), out.rfind("\x1b[?8452h"));
            EXPECT_GT(out.rfind("\x1b[?25h"), out.rfind("\x1b[?25l"));
            EXPECT_TRUE(session->screen().cursorVisible());
        }
    }
}

}  // namespace
}  // namespace arblex
