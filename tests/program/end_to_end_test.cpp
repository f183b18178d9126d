// The real program in a pseudo-terminal, seen through a terminal emulator.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "offline_render.h"
#include "pty_session.h"
#include "test_folder.h"

namespace arblex {
namespace {

using namespace std::chrono_literals;

// How long a test waits for what it expects before calling the program hung:
// long enough for a machine with every core busy.
constexpr auto guard = 60s;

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
    ASSERT_TRUE(session.waitForText(4, "do you think your system can handle it?", guard));
    const VtermScreen& s = session.screen();
    EXPECT_EQ(s.rowText(0), "ARBLEX for 11/93 (Vol 1, Issue 1) Released December 1st, 1993.");
    EXPECT_NE(s.rowText(1), "");
    EXPECT_EQ(s.rowText(2), "");
    EXPECT_EQ(s.rowText(3), "This issue only has Soundblaster and Pro sound,");
    EXPECT_EQ(s.cell(0, 0).foreground, 0xAAAAAAu);
    session.send("n");
    ASSERT_TRUE(session.waitForText(4, "handle it? No, they will all laugh at you!", guard));
    // The fade-out darkens the start-up text before the title screen appears.
    ASSERT_TRUE(session.waitFor(
        [](const VtermScreen& v) { return v.cell(0, 0).foreground != 0xAAAAAAu; }, guard));
    ASSERT_TRUE(session.waitFor(menuShown, guard));

    session.send("\x1b");
    EXPECT_EQ(session.waitExit(guard), 0);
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
    ASSERT_TRUE(session.waitForText(4, "handle it?", guard));
    session.send("n");
    ASSERT_TRUE(session.waitFor(menuShown, guard));
    session.send(downArrow());
    ASSERT_TRUE(session.waitFor(
        [](const VtermScreen& v) { return v.cell(16, 25).foreground == 0xFFFFFF; }, guard));
    session.send("\r");
    const VtermScreen& s = session.screen();
    ASSERT_TRUE(session.waitForText(1, "Information about ARBLEX", guard));
    EXPECT_NE(s.rowText(1).find("Done-O-Meter"), std::string::npos);
    auto meterCells = [](const VtermScreen& v) {
        int filled = 0;
        for (int c = 57; c <= 76; ++c) filled += v.cell(1, c).character == U'\u2588' ? 1 : 0;
        return filled;
    };
    ASSERT_TRUE(session.waitFor(
        [&](const VtermScreen& v) { return meterCells(v) == 20 * 4000 / 13120; }, guard));
    for (int page = 0; page < 8; ++page) session.send("\x1b[6~");
    ASSERT_TRUE(session.waitFor([&](const VtermScreen& v) { return meterCells(v) == 20; }, guard));
    EXPECT_EQ(s.cell(1, 77).character, U'%');
    session.send("\x1b");
    ASSERT_TRUE(session.waitForText(16, "Information about ARBLEX", guard));
    session.send("\x1b");
    EXPECT_EQ(session.waitExit(guard), 0);
    EXPECT_EQ(s.cursorRow(), 23);
}

TEST_F(EndToEnd, AnArrowKeyAtTheQuestionAnswersNoAndMovesTheMenu) {
    PtySession session(program, directory_, quietAudio);
    ASSERT_TRUE(session.waitForText(4, "handle it?", guard));
    session.send(downArrow());
    ASSERT_TRUE(session.waitForText(4, "No, they will all laugh at you!", guard));
    ASSERT_TRUE(session.waitFor(
        [](const VtermScreen& v) { return v.cell(16, 25).foreground == 0xFFFFFF; }, guard));
    EXPECT_EQ(session.screen().cell(15, 25).foreground, 0x555555u);
    session.send("\x1b");
    EXPECT_EQ(session.waitExit(guard), 0);
}

// A key typed while the program is still starting is not lost: it answers the question.
TEST_F(EndToEnd, AKeyTypedBeforeStartUpAnswersTheQuestion) {
    PtySession session(program, directory_, quietAudio, 80, 25, {}, [] { ::usleep(300'000); });
    session.send("n");
    ASSERT_TRUE(session.waitForText(4, "handle it? No, they will all laugh at you!", guard));
}

// A long paste costs no more than a full keyboard buffer: once the program has
// read it all and worked through the 15 keys kept (15 retraces, about 0.2 s),
// a Down typed after it acts. Working through every pasted key would take
// 1,000 retraces (over 14 s): the Down must act well before that.
TEST_F(EndToEnd, APasteAtTheMenuDoesNotHoldUpTheNextKey) {
    PtySession session(program, directory_, quietAudio);
    ASSERT_TRUE(session.waitForText(4, "handle it?", guard));
    session.send("n");
    ASSERT_TRUE(session.waitFor(menuShown, guard));
    const int slave = ::open(::ptsname(session.masterFd()), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    auto unread = [slave] {
        int bytes = 0;
        ::ioctl(slave, FIONREAD, &bytes);
        return bytes;
    };
    session.send(std::string(1000, 'x'));
    EXPECT_TRUE(session.waitFor([&](const VtermScreen&) { return unread() == 0; }, guard));
    ::close(slave);
    // The 15 keys kept take 15 retraces; a Down sent while they fill the buffer would be dropped.
    std::this_thread::sleep_for(500ms);
    session.send(downArrow());
    EXPECT_TRUE(session.waitFor(
        [](const VtermScreen& v) { return v.cell(16, 25).foreground == 0xFFFFFF; }, 10s));
}

// Input that is no menu key: the menu stays where it is and the program runs
// on, so one Down afterwards moves the highlight by exactly one line.
struct InertInput {
    const char* name;
    std::string bytes;
};

void PrintTo(const InertInput& input, std::ostream* os) {
    *os << input.name;
}

class InertAtTheMenu : public EndToEnd, public ::testing::WithParamInterface<InertInput> {};

TEST_P(InertAtTheMenu, ThenDownMovesOneLine) {
    PtySession session(program, directory_, quietAudio);
    ASSERT_TRUE(session.waitForText(4, "handle it?", guard));
    session.send("n");
    ASSERT_TRUE(session.waitFor(menuShown, guard));
    session.send(GetParam().bytes);
    std::this_thread::sleep_for(200ms);  // longer than the lone-Esc wait
    session.send(downArrow());
    ASSERT_TRUE(session.waitFor(
        [](const VtermScreen& v) { return v.cell(16, 25).foreground == 0xFFFFFF; }, guard));
    EXPECT_EQ(session.screen().cell(17, 25).foreground, 0x555555u);
    EXPECT_EQ(session.waitExit(500ms), -1);  // still running
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, InertAtTheMenu,
                         ::testing::Values(InertInput{"altX", "\x1bx"},
                                           InertInput{"x10MouseClickAtColumn48", "\x1b[M PP"}),
                         [](const auto& entry) { return std::string(entry.param.name); });

// A terminal that stops reading makes the program drop frames, not stall or
// fall behind: once it reads again, the screen is the latest one.
TEST_F(EndToEnd, ATerminalThatStopsReadingGetsTheLatestFrameLater) {
    PtySession session(program, directory_, quietAudio);
    ASSERT_TRUE(session.waitForText(4, "handle it?", guard));
    session.send("n");
    std::this_thread::sleep_for(3s);  // both fades run while nothing is read
    session.send(downArrow());
    session.send(downArrow());
    ASSERT_TRUE(session.waitFor(
        [](const VtermScreen& v) { return menuShown(v) || v.cell(17, 25).foreground == 0xFFFFFF; },
        guard));
    ASSERT_TRUE(session.waitFor(
        [](const VtermScreen& v) { return v.cell(17, 25).foreground == 0xFFFFFF; }, guard));
    EXPECT_EQ(session.screen().cell(15, 25).foreground, 0x555555u);
    session.send("\x1b");
    EXPECT_EQ(session.waitExit(guard), 0);
}

// A broken song file and no audio device only mean silence.
TEST_F(EndToEnd, YesWithABrokenSongAndNoAudioDeviceRunsSilently) {
    std::FILE* song = std::fopen((directory_ / "arblex.mus").c_str(), "wb");
    ASSERT_NE(song, nullptr);
    std::fputs("not a module", song);
    std::fclose(song);
    PtySession session(program, directory_, {"SDL_AUDIODRIVER=no-such-driver"});
    ASSERT_TRUE(session.waitForText(4, "handle it?", guard));
    session.send("Y");
    ASSERT_TRUE(session.waitForText(4, "do you think your system can handle it? Yeah", guard));
    EXPECT_EQ(session.screen().rowText(5), "");
    ASSERT_TRUE(session.waitFor(menuShown, guard));
    session.send("\r");
    ASSERT_TRUE(session.waitForText(1, "How we actually score ansis", guard));
    session.send("\x1b");
    ASSERT_TRUE(session.waitFor(menuShown, guard));
    session.send("\x1b");
    EXPECT_EQ(session.waitExit(guard), 0);
    EXPECT_EQ(session.output().find("SDL"), std::string::npos);
    EXPECT_EQ(session.output().find("ALSA"), std::string::npos);
}

// A FIFO in the song's place is a file that cannot be opened: silence, not a hang.
TEST_F(EndToEnd, YesWithAFifoForTheSongReachesTheMenu) {
    ASSERT_EQ(::mkfifo((directory_ / "arblex.mus").c_str(), 0600), 0);
    PtySession session(program, directory_, quietAudio);
    ASSERT_TRUE(session.waitForText(4, "handle it?", guard));
    session.send("y");
    ASSERT_TRUE(session.waitForText(4, "handle it? Yeah", guard));
    ASSERT_TRUE(session.waitFor(menuShown, guard));
    session.send("\x1b");
    EXPECT_EQ(session.waitExit(guard), 0);
}

// Every signal that ends the program gives the terminal back on its way out.
class EndingSignal : public EndToEnd, public ::testing::WithParamInterface<int> {};

TEST_P(EndingSignal, RestoresTheTerminal) {
    const int signal = GetParam();
    PtySession session(program, directory_, quietAudio, 80, 25, {}, [] {
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
    });
    ASSERT_TRUE(session.waitForText(4, "handle it?", guard));
    ::kill(session.pid(), signal);
    EXPECT_EQ(session.waitExit(guard), 128 + signal);
    termios modes{};
    ASSERT_EQ(::tcgetattr(session.masterFd(), &modes), 0);
    EXPECT_NE(modes.c_lflag & ECHO, 0u);
    EXPECT_TRUE(session.screen().cursorVisible());
    EXPECT_GT(session.output().rfind("\x1b[?7h"), session.output().rfind("\x1b[?7l"));
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, EndingSignal,
                         ::testing::Values(SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                           SIGXCPU, SIGXFSZ),
                         [](const auto& entry) { return std::string(sigabbrev_np(entry.param)); });

// Processor time the process has used so far, user and system.
double cpuSeconds(pid_t pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (f == nullptr) return -1;
    char text[1024] = {};
    size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    std::string stat(text, n);
    // Fields after the command name (which may hold blanks): state is field 3,
    // utime and stime are fields 14 and 15.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int k = 3; k <= 15 && rest >> field; ++k) {
        if (k == 14) utime = std::stoull(field);
        if (k == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

char processState(pid_t pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (f == nullptr) return '?';
    char text[512] = {};
    size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    std::string stat(text, n);
    size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

// The first child of a process, or -1.
pid_t childOf(pid_t pid) {
    std::FILE* f = std::fopen(
        ("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children").c_str(),
        "r");
    if (f == nullptr) return -1;
    long child = -1;
    if (std::fscanf(f, "%ld", &child) != 1) child = -1;
    std::fclose(f);
    return static_cast<pid_t>(child);
}

// Stopped from outside, the program gives the shell a usable terminal; brought
// back with fg, it takes the terminal again and repaints what the shell wrote.
// A job-control shell runs it, as a user's would.
TEST_F(EndToEnd, StoppedAndContinuedItTakesTheTerminalBackAndRepaints) {
    const std::string script = "set -m; " + program + "; printf '\\033[2J'; read line; fg";
    PtySession session(program, directory_, quietAudio, 80, 25, {}, [&script] {
        ::execl("/bin/bash", "bash", "-c", script.c_str(), static_cast<char*>(nullptr));
    });
    ASSERT_TRUE(session.waitForText(4, "handle it?", guard));
    session.send("n");
    ASSERT_TRUE(session.waitFor(menuShown, guard));
    const pid_t arblex = childOf(session.pid());
    ASSERT_GT(arblex, 0);
    ::kill(arblex, SIGTSTP);
    ASSERT_TRUE(
        session.waitFor([&](const VtermScreen&) { return processState(arblex) == 'T'; }, guard));
    ASSERT_TRUE(session.waitFor([](const VtermScreen& v) { return !menuShown(v); }, guard));
    termios modes{};
    ASSERT_EQ(::tcgetattr(session.masterFd(), &modes), 0);
    EXPECT_NE(modes.c_lflag & ECHO, 0u);
    EXPECT_TRUE(session.screen().cursorVisible());
    EXPECT_GT(session.output().rfind("\x1b[?7h"), session.output().rfind("\x1b[?7l"));

    session.send("\r");  // the shell's read ends: fg
    ASSERT_TRUE(session.waitFor(menuShown, guard));
    ASSERT_EQ(::tcgetattr(session.masterFd(), &modes), 0);
    EXPECT_EQ(modes.c_lflag & (ECHO | ICANON), 0u);
    EXPECT_FALSE(session.screen().cursorVisible());
    EXPECT_GT(session.output().rfind("\x1b[?7l"), session.output().rfind("\x1b[?7h"));
    session.send(downArrow());
    ASSERT_TRUE(session.waitFor(
        [](const VtermScreen& v) { return v.cell(16, 25).foreground == 0xFFFFFF; }, guard));
    for (int row = 0; row < 25; ++row)
        EXPECT_EQ(session.screen().rowText(row).find("^["), std::string::npos) << row;
    session.send("\x1b");
    EXPECT_EQ(session.waitExit(guard), 0);
}

std::string logOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A storm of resizes makes at most one repaint a frame, and a SIGTERM behind
// it still ends the program.
TEST_F(EndToEnd, ASigwinchStormIsOneRepaintAFrameAndSigtermStillEndsIt) {
    const auto log = directory_ / "log";
    PtySession session(program, directory_,
                       {"SDL_AUDIODRIVER=dummy", "ARBLEX_LOG=" + log.string()});
    ASSERT_TRUE(session.waitForText(4, "handle it?", guard));
    for (int k = 0; k < 10000; ++k) ::kill(session.pid(), SIGWINCH);
    ::kill(session.pid(), SIGTERM);
    EXPECT_EQ(session.waitExit(guard), 128 + SIGTERM);
    std::smatch figures;
    std::string text = logOf(log);
    ASSERT_TRUE(std::regex_search(
        text, figures,
        std::regex("terminal: ([0-9]+) frames, ([0-9]+) bytes.* ([0-9]+) resize repaints")))
        << text;
    // However long a busy machine takes over the storm: resizes share the
    // frame's repaint, each frame is at most a whole screen (about 2 KB), and
    // one repaint per signal would be 10,000.
    const unsigned long frames = std::stoul(figures[1]), repaints = std::stoul(figures[3]);
    EXPECT_LE(repaints, frames);
    EXPECT_LE(std::stoul(figures[2]), frames * 4000);
    EXPECT_LT(repaints, 1000u);
}

// Shrunk below 80x25 while reading: a notice in the room there is, the program
// going on underneath (a key moves the menu), and the exact picture once it fits.
TEST_F(EndToEnd, ATerminalTooSmallShowsANoticeThenThePictureAgain) {
    PtySession session(program, directory_, quietAudio);
    ASSERT_TRUE(session.waitForText(4, "handle it?", guard));
    session.send("n");
    ASSERT_TRUE(session.waitFor(menuShown, guard));
    session.resize(70, 20);
    ASSERT_TRUE(session.waitForText(0, "ARBLEX needs 80x25; this terminal is now 70x20", guard));
    session.resize(30, 10);
    ASSERT_TRUE(session.waitForText(1, "nal is now 30x10", guard));
    EXPECT_EQ(session.screen().rowText(0), "ARBLEX needs 80x25; this termi");
    session.send(downArrow());
    session.resize(80, 25);
    ASSERT_TRUE(session.waitFor(
        [](const VtermScreen& v) {
            return v.rowText(15).find("How we actually score ansis") != std::string::npos &&
                   v.cell(16, 25).foreground == 0xFFFFFF && v.cell(15, 25).foreground != 0xFFFFFF;
        },
        guard));
    session.send("\x1b");
    EXPECT_EQ(session.waitExit(guard), 0);
}

// Ctrl-C (and any way out but the closing screen) leaves the shell's prompt on
// a fresh line below the picture, not over it.
TEST_F(EndToEnd, CtrlCInAnArticleLeavesTheCursorBelowThePicture) {
    PtySession session(program, directory_, quietAudio);
    ASSERT_TRUE(session.waitForText(4, "handle it?", guard));
    session.send("n");
    ASSERT_TRUE(session.waitFor(menuShown, guard));
    session.send(downArrow() + "\r");
    ASSERT_TRUE(session.waitFor(
        [](const VtermScreen& v) {
            int filled = 0;
            for (int c = 57; c <= 76; ++c) filled += v.cell(1, c).character == U'\u2588';
            return filled == 20 * 4000 / 13120;  // the article's first window, drawn
        },
        guard));
    std::vector<std::string> rows;
    for (int r = 0; r < 25; ++r) rows.push_back(session.screen().rowText(r));
    session.send("\x03");
    EXPECT_EQ(session.waitExit(guard), 128 + SIGINT);
    const VtermScreen& s = session.screen();
    EXPECT_EQ(s.cursorRow(), 24);
    EXPECT_EQ(s.cursorColumn(), 0);
    EXPECT_EQ(s.rowText(24), "");
    for (int r = 1; r < 25; ++r) EXPECT_EQ(s.rowText(r - 1), rows[r]);  // up a line, whole
}

// With standard error closed the program still idles and still hears Ctrl-C.
TEST_F(EndToEnd, StandardErrorClosedStillIdlesAndQuitsOnCtrlC) {
    PtySession session(program, directory_, quietAudio, 80, 25, {}, [] { ::close(STDERR_FILENO); });
    ASSERT_TRUE(session.waitForText(4, "handle it?", guard));
    double before = cpuSeconds(session.pid());
    std::this_thread::sleep_for(1s);
    EXPECT_LT(cpuSeconds(session.pid()) - before, 0.3);
    session.send("\x03");
    EXPECT_EQ(session.waitExit(guard), 128 + SIGINT);
    termios modes{};
    ASSERT_EQ(::tcgetattr(session.masterFd(), &modes), 0);
    EXPECT_NE(modes.c_lflag & ECHO, 0u);
}

// Conditions the program cannot run under: said before anything is drawn.
struct Refusal {
    const char* name;
    std::vector<std::string> environment;
    int columns;
    std::string message;
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class Refuses : public EndToEnd, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refuses, BeforeDrawingWithTheReason) {
    const Refusal& r = GetParam();
    PtySession session(program, directory_, r.environment, r.columns, 25);
    EXPECT_EQ(session.waitExit(guard), 1);
    EXPECT_NE(session.output().find(r.message), std::string::npos) << session.output();
    EXPECT_EQ(session.output().find("\x1b["), std::string::npos);  // nothing drawn
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, Refuses,
    ::testing::Values(
        Refusal{"terminalSmallerThanEightyByTwentyFive", quietAudio, 79, "needs at least 80x25"},
        Refusal{"logThatCannotBeOpened",
                {"SDL_AUDIODRIVER=dummy", "ARBLEX_LOG=/no-such-directory/arblex.log"},
                80,
                "cannot open ARBLEX_LOG /no-such-directory/arblex.log: No such file or "
                "directory"}),
    [](const auto& entry) { return std::string(entry.param.name); });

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
    EXPECT_NE(std::string(line).find("no terminal on standard input and output"),
              std::string::npos);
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
        ASSERT_TRUE(session.waitForText(4, "handle it?", guard));
        session.send("y");
        ASSERT_TRUE(session.waitForText(4, "handle it? Yeah", guard));
        ASSERT_TRUE(session.waitFor(menuShown, guard));
        // Two seconds of the stream from its first sound, however long that takes to arrive.
        ASSERT_TRUE(session.waitFor(
            [&](const VtermScreen&) {
                std::string heard = readFileBytes(deviceFile);
                size_t start = heard.find_first_not_of('\x80');
                return start != std::string::npos && heard.size() - start > 2 * 15909;
            },
            guard));
        session.send("\x1b");
        EXPECT_EQ(session.waitExit(guard), 0);
    }
    EXPECT_EQ(compareWithOfflineRender(deviceFile, directory_ / "arblex.mus", directory_, 2), "");
}

}  // namespace
}  // namespace arblex
