// The real program in a pseudo-terminal whose emulator reports the mouse in
// SGR form: the wheel and clicks give the screens the arrows give, and the
// mouse mode is given back on every way out.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pty_session.h"
#include "test_folder.h"

namespace arblex {
namespace {

using namespace std::chrono_literals;

constexpr auto guard = 60s;
const std::string program = std::string(ARBLEX_BINARY_DIR) + "/arblex";
const std::vector<std::string> quietAudio = {"SDL_AUDIODRIVER=dummy"};

bool menuShown(const VtermScreen& s) {
    return s.rowText(15).find("How we actually score ansis") != std::string::npos &&
           s.cell(15, 25).foreground == 0xFFFFFF;
}

bool highlighted(const VtermScreen& s, int row) {
    return s.cell(row, 25).foreground == 0xFFFFFF;
}

std::string screenText(const VtermScreen& s) {
    std::string text;
    for (int row = 0; row < 25; ++row) text += s.rowText(row) + "\n";
    return text;
}

class TerminalMouse : public ::testing::Test {
  protected:
    void SetUp() override { directory_ = makeTestFolder("arblex-mouse"); }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    // A session answered "n" and at the menu, fully faded in.
    void toMenu(PtySession& session) {
        ASSERT_TRUE(session.waitForText(4, "do you think your system can handle it?", guard));
        session.send("n");
        ASSERT_TRUE(session.waitFor(menuShown, guard));
    }

    std::filesystem::path directory_;
};

TEST_F(TerminalMouse, TheWheelAndAClickGiveTheScreensTheArrowsGive) {
    // By the arrows: the third title, then three lines down.
    PtySession keys(program, directory_, quietAudio);
    toMenu(keys);
    keys.send("\x1b[B\x1b[B\r");
    ASSERT_TRUE(keys.waitForText(1, "Azure Lynx Pack #6", guard));
    const std::string opened = screenText(keys.screen());
    const VtermScreen& top = keys.screen();
    std::vector<std::string> topRows;
    for (int row = 0; row < 25; ++row) topRows.push_back(top.rowText(row));
    keys.send("\x1b[B\x1b[B\x1b[B");
    // Three lines up: each window row is the one three below it before.
    ASSERT_TRUE(keys.waitFor(
        [&](const VtermScreen& s) {
            for (int row = 3; row < 22; ++row)
                if (s.rowText(row) != topRows[static_cast<size_t>(row + 3)]) return false;
            return true;
        },
        guard));
    const std::string threeDown = screenText(keys.screen());

    PtySession mouse(program, directory_, quietAudio);
    toMenu(mouse);
    ASSERT_TRUE(mouse.screen().mouseReported()) << "the program asked for the mouse";
    ASSERT_TRUE(mouse.wheel(10, 40, false));
    ASSERT_TRUE(mouse.waitFor([](const VtermScreen& s) { return highlighted(s, 16); }, guard))
        << "a notch down is a title down";
    ASSERT_TRUE(mouse.wheel(10, 40, true));
    ASSERT_TRUE(mouse.waitFor([](const VtermScreen& s) { return highlighted(s, 15); }, guard));
    ASSERT_TRUE(mouse.click(17, 30));  // the third title
    ASSERT_TRUE(mouse.waitFor([&](const VtermScreen& s) { return screenText(s) == opened; }, guard))
        << screenText(mouse.screen());
    ASSERT_TRUE(mouse.wheel(12, 40, false));
    EXPECT_TRUE(
        mouse.waitFor([&](const VtermScreen& s) { return screenText(s) == threeDown; }, guard))
        << "a notch is three lines";
    ASSERT_TRUE(mouse.wheel(12, 40, true));
    EXPECT_TRUE(
        mouse.waitFor([&](const VtermScreen& s) { return screenText(s) == opened; }, guard));
    ASSERT_TRUE(mouse.click(12, 40, 3));  // the right button: Esc, back to the menu
    EXPECT_TRUE(mouse.waitFor(
        [](const VtermScreen& s) {
            return s.rowText(15).find("How we actually score ansis") != std::string::npos &&
                   highlighted(s, 17);
        },
        guard));
}

// Ctrl-C, SIGTERM and the closing screen: each gives the terminal's mouse back.
TEST_F(TerminalMouse, TheMouseModeIsGivenBackOnEveryWayOut) {
    for (const char* way : {"Ctrl-C", "SIGTERM", "the closing screen"}) {
        PtySession session(program, directory_, quietAudio);
        toMenu(session);
        ASSERT_TRUE(session.screen().mouseReported()) << way;
        if (std::string(way) == "Ctrl-C") {
            session.send("\x03");
        } else if (std::string(way) == "SIGTERM") {
            ::kill(session.pid(), SIGTERM);
        } else {
            session.send("\x1b");
            ASSERT_TRUE(session.waitForText(23, "", guard));
        }
        EXPECT_GE(session.waitExit(guard), 0) << way;
        EXPECT_FALSE(session.screen().mouseReported())
            << way << ": the mouse is the terminal's again";
        const std::string& out = session.output();
        EXPECT_GT(out.rfind("\x1b[?1000l"), out.rfind("\x1b[?1000h")) << way;
    }
}

}  // namespace
}  // namespace arblex
