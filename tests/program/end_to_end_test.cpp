// The real program in a pseudo-terminal, seen through a terminal emulator.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "offline_render.h"
#include "pty_session.h"
#include "test_folder.h"

namespace arblex {
namespace {

using namespace std::chrono_literals;

const std::string program = std::string(ARBLEX_BINARY_DIR) + "/arblex";
const std::vector<std::string> quietAudio = {"SDL_AUDIODRIVER=dummy"};

class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override { directory_ = makeTestFolder("arblex-e2e"); }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::filesystem::path directory_;
};

bool menuShown(const VtermScreen& s) {
    return s.rowText(15).find("How we actually score ansis") != std::string::npos &&
           s.cell(15, 25).foreground == 0xFFFFFF;  // faded all the way in
}

std::string downArrow() {
    return "\x1b[B";
}

TEST_F(EndToEnd, QuestionAnswerFadeAndExit) {
    PtySession session(program, directory_, quietAudio);
    ASSERT_TRUE(session.waitForText(4, "do you think your system can handle it?", 5s));
    const VtermScreen& s = session.screen();
    EXPECT_EQ(s.rowText(0), "ARBLEX for 11/93 (Vol 1, Issue 1) Released December 1st, 1993.");
    EXPECT_NE(s.rowText(1), "");
    EXPECT_EQ(s.rowText(2), "");
    EXPECT_EQ(s.rowText(3), "This issue only has Soundblaster and Pro sound,");
    EXPECT_EQ(s.cell(0, 0).foreground, 0xAAAAAAu);
    session.send("n");
    ASSERT_TRUE(session.waitForText(4, "handle it? No, they will all laugh at you!", 5s));
    // The fade-out darkens the start-up text before the title screen appears.
    ASSERT_TRUE(session.waitFor(
        [](const VtermScreen& v) { return v.cell(0, 0).foreground != 0xAAAAAAu; }, 5s));
    ASSERT_TRUE(session.waitFor(menuShown, 10s));

    session.send("\x1b");
    EXPECT_EQ(session.waitExit(10s), 0);
    EXPECT_EQ(s.cursorRow(), 23);
    EXPECT_EQ(s.cursorColumn(), 1);
    EXPECT_TRUE(s.cursorVisible());
    // The closing screen stays, in its target colours.
    bool drawn = false;
    for (int row = 0; row < 10; ++row) drawn = drawn || s.rowText(row) != "";
    EXPECT_TRUE(drawn);
    for (int row = 19; row < 25; ++row) EXPECT_EQ(s.rowText(row), "") << row;
    const std::string& out = session.output();
    EXPECT_NE(out.rfind("\x1b[?7h"), std::string::npos);
    termios modes{};
    ASSERT_EQ(::tcgetattr(session.masterFd(), &modes), 0);
    EXPECT_NE(modes.c_lflag & ECHO, 0u);
    EXPECT_NE(modes.c_lflag & ICANON, 0u);
}

TEST_F(EndToEnd, ReadAnArticleToItsEndAndBack) {
    PtySession session(program, directory_, quietAudio);
    ASSERT_TRUE(session.waitForText(4, "handle it?", 5s));
    session.send("n");
    ASSERT_TRUE(session.waitFor(menuShown, 10s));
    session.send(downArrow());
    ASSERT_TRUE(session.waitFor(
        [](const VtermScreen& v) { return v.cell(16, 25).foreground == 0xFFFFFF; }, 5s));
    session.send("\r");
    const VtermScreen& s = session.screen();
    ASSERT_TRUE(session.waitForText(1, "Information about ARBLEX", 5s));
    EXPECT_NE(s.rowText(1).find("Done-O-Meter"), std::string::npos);
    auto meterCells = [](const VtermScreen& v) {
        int filled = 0;
        for (int c = 57; c <= 76; ++c) filled += v.cell(1, c).character == U'\u2588' ? 1 : 0;
        return filled;
    };
    ASSERT_TRUE(session.waitFor(
        [&](const VtermScreen& v) { return meterCells(v) == 20 * 4000 / 13120; }, 5s));
    for (int page = 0; page < 8; ++page) session.send("\x1b[6~");
    ASSERT_TRUE(session.waitFor([&](const VtermScreen& v) { return meterCells(v) == 20; }, 5s));
    EXPECT_EQ(s.cell(1, 77).character, U'%');
    session.send("\x1b");
    ASSERT_TRUE(session.waitForText(16, "Information about ARBLEX", 5s));
    session.send("\x1b");
    EXPECT_EQ(session.waitExit(10s), 0);
    EXPECT_EQ(s.cursorRow(), 23);
}

TEST_F(EndToEnd, AnArrowKeyAtTheQuestionAnswersNoAndMovesTheMenu) {
    PtySession session(program, directory_, quietAudio);
    ASSERT_TRUE(session.waitForText(4, "handle it?", 5s));
    session.send(downArrow());
    ASSERT_TRUE(session.waitForText(4, "No, they will all laugh at you!", 5s));
    ASSERT_TRUE(session.waitFor(
        [](const VtermScreen& v) { return v.cell(16, 25).foreground == 0xFFFFFF; }, 10s));
    EXPECT_EQ(session.screen().cell(15, 25).foreground, 0x555555u);
    session.send("\x1b");
    EXPECT_EQ(session.waitExit(10s), 0);
}

// A terminal that stops reading makes the program drop frames, not stall or
// fall behind: once it reads again, the screen is the latest one.
TEST_F(EndToEnd, ATerminalThatStopsReadingGetsTheLatestFrameLater) {
    PtySession session(program, directory_, quietAudio);
    ASSERT_TRUE(session.waitForText(4, "handle it?", 5s));
    session.send("n");
    std::this_thread::sleep_for(3s);  // both fades run while nothing is read
    session.send(downArrow());
    session.send(downArrow());
    ASSERT_TRUE(session.waitFor(
        [](const VtermScreen& v) { return menuShown(v) || v.cell(17, 25).foreground == 0xFFFFFF; },
        10s));
    ASSERT_TRUE(session.waitFor(
        [](const VtermScreen& v) { return v.cell(17, 25).foreground == 0xFFFFFF; }, 5s));
    EXPECT_EQ(session.screen().cell(15, 25).foreground, 0x555555u);
    session.send("\x1b");
    EXPECT_EQ(session.waitExit(10s), 0);
}

// A broken song file and no audio device only mean silence.
TEST_F(EndToEnd, YesWithABrokenSongAndNoAudioDeviceRunsSilently) {
    std::FILE* song = std::fopen((directory_ / "arblex.mus").c_str(), "wb");
    ASSERT_NE(song, nullptr);
    std::fputs("not a module", song);
    std::fclose(song);
    PtySession session(program, directory_, {"SDL_AUDIODRIVER=no-such-driver"});
    ASSERT_TRUE(session.waitForText(4, "handle it?", 5s));
    session.send("Y");
    ASSERT_TRUE(session.waitForText(4, "do you think your system can handle it? Yeah", 5s));
    EXPECT_EQ(session.screen().rowText(5), "");
    ASSERT_TRUE(session.waitFor(menuShown, 10s));
    session.send("\r");
    ASSERT_TRUE(session.waitForText(1, "How we actually score ansis", 5s));
    session.send("\x1b");
    ASSERT_TRUE(session.waitFor(menuShown, 5s));
    session.send("\x1b");
    EXPECT_EQ(session.waitExit(10s), 0);
    EXPECT_EQ(session.output().find("SDL"), std::string::npos);
    EXPECT_EQ(session.output().find("ALSA"), std::string::npos);
}

TEST_F(EndToEnd, ASignalRestoresTheTerminal) {
    PtySession session(program, directory_, quietAudio);
    ASSERT_TRUE(session.waitForText(4, "handle it?", 5s));
    ::kill(session.pid(), SIGTERM);
    EXPECT_EQ(session.waitExit(5s), 128 + SIGTERM);
    termios modes{};
    ASSERT_EQ(::tcgetattr(session.masterFd(), &modes), 0);
    EXPECT_NE(modes.c_lflag & ECHO, 0u);
    EXPECT_TRUE(session.screen().cursorVisible());
}

TEST_F(EndToEnd, RefusesATerminalSmallerThanEightyByTwentyFive) {
    PtySession session(program, directory_, quietAudio, 79, 25);
    EXPECT_EQ(session.waitExit(5s), 1);
    EXPECT_NE(session.output().find("needs at least 80x25"), std::string::npos);
    EXPECT_EQ(session.output().find("\x1b["), std::string::npos);  // nothing drawn
}

TEST_F(EndToEnd, RefusesOutputThatIsNotATerminal) {
    // No display either, so no window to fall back on.
    std::string command = "SDL_VIDEODRIVER=no-such-driver " + program +
                          " </dev/null >/dev/null 2>" + (directory_ / "err").string();
    int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::FILE* err = std::fopen((directory_ / "err").c_str(), "r");
    ASSERT_NE(err, nullptr);
    char line[200] = {};
    EXPECT_NE(std::fgets(line, sizeof line, err), nullptr);
    std::fclose(err);
    EXPECT_NE(std::string(line).find("must be a terminal"), std::string::npos);
}

// From the first sound on, what the audio device received is the engine's own stream.
TEST_F(EndToEnd, MusicReachesTheAudioDeviceAsTheOfflineRenderHasIt) {
    const std::filesystem::path song = std::filesystem::path(ARBLEX_BINARY_DIR) / "arblex.mus";
    if (!std::filesystem::exists(song)) GTEST_SKIP() << "no built arblex.mus";
    std::filesystem::copy_file(song, directory_ / "arblex.mus");
    const std::string deviceFile = (directory_ / "device.raw").string();
    {
        PtySession session(program, directory_,
                           {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + deviceFile});
        ASSERT_TRUE(session.waitForText(4, "handle it?", 5s));
        session.send("y");
        ASSERT_TRUE(session.waitForText(4, "handle it? Yeah", 5s));
        ASSERT_TRUE(session.waitFor(menuShown, 10s));
        std::this_thread::sleep_for(2s);
        session.send("\x1b");
        EXPECT_EQ(session.waitExit(10s), 0);
    }
    EXPECT_EQ(compareWithOfflineRender(deviceFile, directory_ / "arblex.mus", directory_, 2), "");
}

}  // namespace
}  // namespace arblex
