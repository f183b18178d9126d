// The real program in a pseudo-terminal that shows the picture (sixel, its
// answers scripted, cells of 11x22 pixels so that the picture has black
// beside it) and reports the mouse: in pixels where it knows SGR-Pixels,
// else in cells. The screens are read back from the decoded picture; the
// mouse modes are given back on every way out; a font zoom lays the picture
// and the mouse out again.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logged_program.h"
#include "picture/console_font.h"
#include "picture_decoder.h"
#include "picture_text.h"
#include "pty_session.h"

namespace arblex {
namespace {

using namespace std::chrono_literals;
using test::ShownPicture;

constexpr auto guard = 60s;  // long enough for a machine with every core busy
const std::string program = std::string(ARBLEX_BINARY_DIR) + "/arblex";

// The probe's answers: sixel, the cell's pixels and the text area's, then the cursor reports.
std::string sixelAnswer(int cellWidth, int cellHeight) {
    auto n = [](int value) { return std::to_string(value); };
    return "\x1b[?2;0;1000;1000S\x1b[6;" + n(cellHeight) + ";" + n(cellWidth) + "t\x1b[4;" +
           n(25 * cellHeight) + ";" + n(80 * cellWidth) +
           "t\x1b[?63;1;2;4c\x1b[2;4R\x1b[6;1R\x1b[3;1R";
}

class TerminalPictureMouse : public LoggedProgramTest {
  protected:
    TerminalPictureMouse() : LoggedProgramTest("arblex-picture-mouse") {}
    void SetUp() override {
        LoggedProgramTest::SetUp();
        std::string error;
        font_ = loadVgaFont(error);
        ASSERT_TRUE(font_) << error;
    }

    // The program in a sixel terminal that answers its probe as scripted,
    // leaves the cursor beside an image on its last row, and answers the
    // mouse query as a terminal whose cursor the probe left at home.
    std::unique_ptr<PtySession> start(bool pixelReports, int cellWidth = 11, int cellHeight = 22) {
        std::filesystem::remove(directory_ / "log");
        TerminalTraits traits{.reports = true};
        traits.cellWidth = cellWidth;
        traits.cellHeight = cellHeight;
        traits.pixelReports = pixelReports;
        auto session = std::make_unique<PtySession>(program, directory_, environment(), 80, 25,
                                                    std::vector<std::string>{"--pictures"},
                                                    std::function<void()>{}, traits);
        EXPECT_TRUE(session->waitFor(
            [&](const VtermScreen&) { return occurrences(session->output(), "\x1b[6n") == 3; },
            guard));
        session->send(sixelAnswer(cellWidth, cellHeight));
        EXPECT_TRUE(session->waitFor(
            [&](const VtermScreen&) { return occurrences(session->output(), "\x1b[6n") == 4; },
            guard));
        session->send("\x1b[25;6R");
        EXPECT_TRUE(session->waitFor(
            [&](const VtermScreen&) {
                return session->output().find("\x1b[?1006$p") != std::string::npos &&
                       occurrences(session->output(), "\x1b[6n") == 5;
            },
            guard));
        session->send("\x1b[1;1R");
        return session;
    }

    // Reads output until the picture shows what done says.
    bool waitFor(PtySession& session, ShownPicture& shown,
                 const std::function<bool(const ShownPicture&)>& done) {
        return session.waitFor(
            [&](const VtermScreen&) {
                shown.update(session.output());
                return done(shown);
            },
            guard);
    }

    // From the start to the menu, fully faded in.
    void toMenu(PtySession& session, ShownPicture& shown) {
        ASSERT_TRUE(waitFor(session, shown, [](const ShownPicture& s) {
            return s.row(4).find("do you think your system can handle it?") != std::string::npos;
        }));
        session.send("n");
        ASSERT_TRUE(waitFor(session, shown, [](const ShownPicture& s) { return s.menuAt(15); }));
    }

    std::optional<VgaFont> font_;
};

TEST_F(TerminalPictureMouse, AClickOnATitleOpensItAndTheWheelScrolls) {
    struct Case {
        const char* form;
        bool pixelReports;
        int titleRow;  // a title the form reaches
        const char* article;
    };
    // Each text row is a cell row: a cell's middle is on its title too.
    const Case cases[] = {
        {"pixels", true, 17, "Azure Lynx Pack #6"},
        {"cells", false, 18, "Cobalt 60 #3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        auto session = start(c.pixelReports);
        ShownPicture shown(*font_, 11, 22);
        ASSERT_TRUE(waitFor(*session, shown, [](const ShownPicture& s) {
            return s.row(4).find("do you think your system can handle it?") != std::string::npos;
        }));
        EXPECT_NE(log().find(std::string("arblex: mouse: ") + c.form), std::string::npos) << log();
        ASSERT_TRUE(session->screen().mouseReported());
        EXPECT_EQ(session->screen().mouseInPixels(), c.pixelReports);
        session->send("n");
        ASSERT_TRUE(waitFor(*session, shown, [](const ShownPicture& s) { return s.menuAt(15); }));

        // In the black beside the picture a press opens nothing; the wheel
        // there still moves the highlight (had the press opened the title,
        // the menu would never show it).
        const int letterbox = shown.area().layout.picture.x / 2;
        ASSERT_GT(letterbox, 0);
        ASSERT_TRUE(session->clickAt(letterbox, shown.yOf(c.titleRow)));
        ASSERT_TRUE(session->wheelAt(letterbox, 10, false));
        ASSERT_TRUE(waitFor(*session, shown, [](const ShownPicture& s) { return s.menuAt(16); }))
            << "a notch down is a title down";
        ASSERT_TRUE(session->wheelAt(shown.xOf(40), shown.yOf(10), true));
        ASSERT_TRUE(waitFor(*session, shown, [](const ShownPicture& s) { return s.menuAt(15); }));

        ASSERT_TRUE(session->clickAt(shown.xOf(30), shown.yOf(c.titleRow)));
        std::vector<std::string> opened;
        ASSERT_TRUE(waitFor(*session, shown, [&](const ShownPicture& s) {
            // Drawn whole once its fade-in has begun.
            const test::PictureCell first = s.firstLetter(1, 0);
            if (s.row(1).find(c.article) == std::string::npos ||
                (first.colour == 0 && first.background == 0))
                return false;
            opened = s.rows();
            return true;
        })) << shown.row(1);
        ASSERT_TRUE(session->wheelAt(shown.xOf(40), shown.yOf(12), false));
        EXPECT_TRUE(waitFor(*session, shown, [&](const ShownPicture& s) {
            for (int row = 3; row < 22; ++row)
                if (s.row(row) != opened[static_cast<size_t>(row + 3)]) return false;
            return true;
        })) << "a notch is three lines";
        ASSERT_TRUE(session->clickAt(letterbox, 10, 3));  // the right button: Esc, to the menu
        EXPECT_TRUE(
            waitFor(*session, shown, [&](const ShownPicture& s) { return s.menuAt(c.titleRow); }));
        session->send("\x03");
        EXPECT_EQ(session->waitExit(guard), 128 + SIGINT);
    }
}

// Ctrl-C, SIGTERM and the closing screen: each gives the pixel reports back.
TEST_F(TerminalPictureMouse, TheMouseModesAreGivenBackOnEveryWayOut) {
    for (const char* way : {"Ctrl-C", "SIGTERM", "the closing screen"}) {
        SCOPED_TRACE(way);
        auto session = start(true);
        ShownPicture shown(*font_, 11, 22);
        toMenu(*session, shown);
        ASSERT_TRUE(session->screen().mouseInPixels());
        if (std::string(way) == "Ctrl-C") {
            session->send("\x03");
        } else if (std::string(way) == "SIGTERM") {
            ::kill(session->pid(), SIGTERM);
        } else {
            session->send("\x1b");
        }
        EXPECT_GE(session->waitExit(guard), 0);
        EXPECT_FALSE(session->screen().mouseReported()) << "the mouse is the terminal's again";
        const std::string& out = session->output();
        for (const char* mode : {"\x1b[?1016", "\x1b[?1000"})
            EXPECT_GT(out.rfind(std::string(mode) + "l"), out.rfind(std::string(mode) + "h"))
                << mode + 2;
    }
}

// A font zoom (the cells from 9x16 to 11x22 pixels, as the pty's pixel size
// says): the picture is laid out for the new cells, and a click goes to the
// title under it there.
TEST_F(TerminalPictureMouse, AFontZoomLaysThePictureAndTheMouseOutAgain) {
    auto session = start(true, 9, 16);
    ShownPicture before(*font_, 9, 16);
    toMenu(*session, before);
    const size_t zoomed = session->output().size();
    session->zoom(11, 22);
    ShownPicture after(*font_, 11, 22, zoomed);
    ASSERT_TRUE(waitFor(*session, after, [](const ShownPicture& s) { return s.menuAt(15); }));
    EXPECT_NE(session->output().find("\"1;1;880;550", zoomed), std::string::npos)
        << "a picture of 80x25 cells of 11x22";
    EXPECT_NE(log().find("arblex: pictures: cells now of 11x22 pixels"), std::string::npos)
        << log();
    ASSERT_TRUE(session->clickAt(after.xOf(30), after.yOf(17)));
    EXPECT_TRUE(waitFor(*session, after, [](const ShownPicture& s) {
        return s.row(1).find("Azure Lynx Pack #6") != std::string::npos;
    })) << after.row(1);
    session->send("\x03");
    EXPECT_EQ(session->waitExit(guard), 128 + SIGINT);
}

}  // namespace
}  // namespace arblex
