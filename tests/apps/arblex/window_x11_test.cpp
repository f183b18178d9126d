// The window on a real X server (Xvfb, no window manager) as other programs
// treat it: destroyed by another client, its connection killed, and opened on
// a screen too small for the usual size. Skipped without Xvfb and xdotool.
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "command_run.h"
#include "test_folder.h"

namespace arblex {
namespace {

struct XRun {
    int status = -1;
    std::string out;
};

// The script runs under its own X server of the given size, with $arblex the
// program (window, dummy audio, ARBLEX_LOG=$log) started in the background
// and $w its window once it is shown.
XRun underXvfb(const std::string& size, const std::string& script, const std::string& log) {
    const std::string command =
        "timeout 120 " ARBLEX_SOURCE_DIR "/tests/apps/arblex/under_xvfb.sh " + size +
        " sh -c 'SDL_AUDIODRIVER=dummy ARBLEX_LOG=" + log + " LSAN_OPTIONS=detect_leaks=0 " +
        ARBLEX_BINARY_DIR
        "/arblex --window </dev/null 2>&1 & arblex=$!; "
        "w=$(timeout 60 xdotool search --sync --name ARBLEX | head -1); " +
        script + "'";
    const CommandRun run = runCommand(command);
    return {run.status, run.out + run.err};
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class WindowOnX : public ::testing::Test {
  protected:
    void SetUp() override {
        log_ = tempPath("window-x11.log");
        std::remove(log_.c_str());
    }
    void skipWithoutXvfb(const XRun& run) {
        if (run.status == 77) GTEST_SKIP() << "no Xvfb or xdotool";
    }
    std::string log_;
};

TEST_F(WindowOnX, DestroyedByAnotherClientIsTheWindowClosed) {
    const XRun run =
        underXvfb("1024x768", "xdotool windowclose $w; wait $arblex; echo status $?", log_);
    skipWithoutXvfb(run);
    EXPECT_NE(run.out.find("status 0"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("X Error"), std::string::npos) << run.out;
    EXPECT_NE(fileText(log_).find("arblex: window: x11/"), std::string::npos) << fileText(log_);
}

TEST_F(WindowOnX, ALostDisplayIsOneLineTheSoundStoppedAndTheLogWritten) {
    const XRun run = underXvfb(
        "1024x768", "xdotool type y; xdotool windowkill $w; wait $arblex; echo status $?", log_);
    skipWithoutXvfb(run);
    EXPECT_NE(run.out.find("arblex: lost the connection to the display :"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("status 1"), std::string::npos) << run.out;
    const std::string log = fileText(log_);
    EXPECT_NE(log.find("arblex: window: x11/"), std::string::npos) << log;
    EXPECT_NE(log.find("arblex: sound:"), std::string::npos) << log;
}

// A 320x200 screen: the window fits it, at 4:3, wholly on it.
// The legacy WM_NAME is read as Latin-1: there the title is in ASCII, while
// _NET_WM_NAME keeps its dash and dots in UTF-8.
TEST_F(WindowOnX, TheTitleIsAsciiInWmNameAndUtf8InNetWmName) {
    const XRun run = underXvfb("1024x768",
                               "for i in $(seq 600); do xprop -id $w WM_NAME | grep -q silence "
                               "&& break; sleep 0.1; done; xprop -id $w WM_NAME _NET_WM_NAME; "
                               "xdotool windowclose $w; wait $arblex",
                               log_);
    skipWithoutXvfb(run);
    if (run.out.find("xprop: not found") != std::string::npos) GTEST_SKIP() << "no xprop";
    EXPECT_NE(run.out.find("WM_NAME(STRING) = \"ARBLEX 11/93 - y music, n silence\""),
              std::string::npos)
        << run.out;
    EXPECT_NE(
        run.out.find("_NET_WM_NAME(UTF8_STRING) = \"ARBLEX 11/93 \u2014 y music, n silence\""),
        std::string::npos)
        << run.out;
}

TEST_F(WindowOnX, ASmallScreenGetsAWindowThatFitsOnIt) {
    const XRun run = underXvfb("320x200",
                               "xdotool getwindowgeometry --shell $w; xdotool windowclose $w; "
                               "wait $arblex; echo status $?",
                               log_);
    skipWithoutXvfb(run);
    int x = -1, y = -1, width = 0, height = 0;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        std::sscanf(line.c_str(), "X=%d", &x);
        std::sscanf(line.c_str(), "Y=%d", &y);
        std::sscanf(line.c_str(), "WIDTH=%d", &width);
        std::sscanf(line.c_str(), "HEIGHT=%d", &height);
    }
    EXPECT_GE(x, 0) << run.out;
    EXPECT_GE(y, 0);
    EXPECT_LE(x + width, 320);
    EXPECT_LE(y + height, 200);
    EXPECT_GT(height, 0);
    EXPECT_EQ(width * 3, height * 4);
    EXPECT_NE(run.out.find("status 0"), std::string::npos) << run.out;
}

// Waits (a minute at most) for the window to have that size, then prints it.
std::string untilGeometry(const std::string& size) {
    return "for i in $(seq 600); do xdotool getwindowgeometry $w | grep -q " + size +
           " && break; sleep 0.1; done; xdotool getwindowgeometry $w | grep Geometry; ";
}

// With no window manager F11 still gives the whole display to the whole
// picture: the window itself covers it, and F11 again puts it back.
TEST_F(WindowOnX, F11WithoutAWindowManagerCoversTheDisplay) {
    const XRun run = underXvfb("1024x768",
                               "xdotool type n; xdotool key F11; " + untilGeometry("1024x768") +
                                   "xdotool key F11; " + untilGeometry("720x540") +
                                   "xdotool windowclose $w; wait $arblex; echo status $?",
                               log_);
    skipWithoutXvfb(run);
    const size_t whole = run.out.find("Geometry: 1024x768");
    EXPECT_NE(whole, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Geometry: 720x540", whole), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("status 0"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace arblex
