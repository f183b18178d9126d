// Which host shows the issue: the command line, the terminal test, the display.
#include "host_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "command_run.h"
#include "test_folder.h"

namespace arblex {
namespace {

// These two replace the real display check, so the table below gives the same results on a machine
// with or without a screen.
bool displayPresent() {
    return true;
}
bool noDisplay() {
    return false;
}

// Automatic choice needs both input and output to be a terminal; one piped side is enough to turn
// to the window. An explicit request wins over what was detected, even with no display present.
TEST(HostChoice, AutomaticPrefersATerminalThenAWindow) {
    const struct {
        const char* what;
        HostRequest request;
        bool input, output;
        bool (*display)();
        Host host;
    } cases[] = {
        {"a terminal", HostRequest::automatic, true, true, displayPresent, Host::terminal},
        {"output piped, a display", HostRequest::automatic, true, false, displayPresent,
         Host::window},
        {"input piped, a display", HostRequest::automatic, false, true, displayPresent,
         Host::window},
        {"no terminal, no display: neither", HostRequest::automatic, false, false, noDisplay,
         Host::none},
        {"output piped, no display: neither", HostRequest::automatic, true, false, noDisplay,
         Host::none},
        {"--window in a terminal", HostRequest::window, true, true, noDisplay, Host::window},
        {"--terminal without one", HostRequest::terminal, false, false, displayPresent,
         Host::terminal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseHost(c.request, c.input, c.output, c.display), c.host) << c.what;
}

// Puts the program name in front, as in a real argv, so that parse({"--window"}) passes a count of
// 2.
HostArguments parse(std::vector<const char*> args) {
    args.insert(args.begin(), "arblex");
    return parseHostArguments(static_cast<int>(args.size()), args.data());
}

TEST(HostChoice, CommandLine) {
    EXPECT_EQ(parse({}).request, HostRequest::automatic);
    EXPECT_EQ(parse({"--window"}).request, HostRequest::window);
    EXPECT_EQ(parse({"--terminal"}).request, HostRequest::terminal);
    const HostArguments square = parse({"--window", "--square-pixels", "--full-screen"});
    EXPECT_EQ(square.shape, PixelShape::square);
    EXPECT_TRUE(square.fullScreen);
    EXPECT_TRUE(square.error.empty());
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_EQ(parse({"--colors=256"}).colours, ColourDepth::xterm256);
    EXPECT_EQ(parse({"--terminal", "--colors=linux"}).colours, ColourDepth::linuxConsole);
    // No value means that the user did not choose a depth, which differs from choosing any one of
    // them.
    EXPECT_FALSE(parse({"--terminal"}).colours.has_value());
    EXPECT_TRUE(parse({"--terminal", "--keep-palette"}).keepPalette);
    EXPECT_FALSE(parse({"--terminal"}).keepPalette);
    // Each of these must leave an error text: two hosts at once, an option that belongs to the
    // other host, a colour depth that is unknown or empty, an unknown option, and a bare word.
    for (const auto& bad : std::vector<std::vector<const char*>>{{"--terminal", "--window"},
                                                                 {"--terminal", "--square-pixels"},
                                                                 {"--window", "--colors=16"},
                                                                 {"--window", "--keep-palette"},
                                                                 {"--colors=8"},
                                                                 {"--colors="},
                                                                 {"--fast"},
                                                                 {"x"}}) {
        EXPECT_FALSE(parse(bad).error.empty()) << bad.back();
    }
}

struct BinaryRun {
    int status;
    std::string out;  // standard output, then standard error
};

// The pieces are joined into one shell command, so the environment part may also hold a wrapper
// such as env or timeout, and the arguments may hold redirections.
BinaryRun runBinary(const std::string& environment, const std::string& arguments) {
    const CommandRun run = runCommand(environment + " " + builtTool("arblex") + " " + arguments);
    return {run.status, run.out + run.err};
}

TEST(HostChoice, TheBinaryListsItsChoicesAndRefusesWhatItCannotDo) {
    const BinaryRun help = runBinary("", "--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--terminal", "--window", "--square-pixels", "--full-screen"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    const BinaryRun wrong = runBinary("", "--fast");
    // Status 2 marks a wrong command line; status 1, below, marks a host that could not be had.
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.out.find("unknown option --fast"), std::string::npos);
    // A driver name that SDL does not know makes the window fail even on a machine that has a
    // display.
    const BinaryRun forced = runBinary("SDL_VIDEODRIVER=no-such-driver", "--window");
    EXPECT_EQ(forced.status, 1);
    EXPECT_NE(forced.out.find("no display for a window"), std::string::npos) << forced.out;
    // With input from /dev/null the automatic choice passes over the terminal and tries the
    // window; the message must then name both failures and the driver asked for.
    const BinaryRun piped = runBinary("SDL_VIDEODRIVER=no-such-driver", "</dev/null");
    EXPECT_EQ(piped.status, 1);
    EXPECT_NE(piped.out.find("no terminal on standard input and output, and no display for a "
                             "window: no-such-driver"),
              std::string::npos)
        << piped.out;
}

// With no display SDL would fall back on its offscreen or dummy driver, a
// window nobody sees that runs until killed: those count only when asked for.
TEST(HostChoice, NoDisplayIsOneLineAndStatusOne) {
    // Removing the variables is not enough for Wayland, whose clients try a default socket in
    // XDG_RUNTIME_DIR; hence the folder that does not exist.
    const std::string noDisplay =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
        "XDG_RUNTIME_DIR=/nonexistent";
    // The last case sets DISPLAY again after env has removed it. Its expected line stops after the
    // comma because the rest of the reason is not fixed here.
    const struct {
        const char* what;
        std::string environment, arguments, line;
    } cases[] = {
        {"no terminal", noDisplay, "</dev/null",
         "arblex: no terminal on standard input and output, and no display for a window\n"},
        {"--window", noDisplay, "--window </dev/null", "arblex: no display for a window\n"},
        {"DISPLAY naming no server", noDisplay + " DISPLAY=:8765", "</dev/null",
         "arblex: no terminal on standard input and output, and no display for a window: "
         "DISPLAY=:8765, "},
    };
    for (const auto& c : cases) {
        // A guard against the window that would never end.
        const BinaryRun run = runBinary(c.environment + " timeout 60", c.arguments);
        // timeout ends with status 124 when it has to stop the program, so a window that keeps
        // running fails here.
        EXPECT_EQ(run.status, 1) << c.what;
        // Compares only as many characters as the expected text has.
        EXPECT_EQ(run.out.substr(0, c.line.size()), c.line) << c.what;
        // Output and error text are counted together, so an extra line on either one fails the
        // test.
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << c.what << ": " << run.out;
    }
}

// Neither input nor output a terminal, but a display: the window, which a
// signal closes as the window's close button does (status 0, figures logged).
// The leak checker is off here: SDL's offscreen driver loads EGL, whose own
// allocations outlive it.
TEST(HostChoice, WithoutATerminalADisplayGetsTheWindow) {
    const std::string log = tempPath("host-choice.log");
    // A log left by an earlier run could otherwise pass for this one's.
    std::remove(log.c_str());
    // The environment part opens a quoted sh script and the arguments close it, so the program
    // runs in the background inside that script. The loop looks for the second thread up to 600
    // times, 0.1 seconds apart, which is about a minute, before the signal is sent.
    const BinaryRun run = runBinary(
        "SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy "
        "LSAN_OPTIONS=detect_leaks=0 ARBLEX_LOG=" +
            log + " sh -c '",
        "</dev/null >/dev/null & pid=$!; "
        // A second thread is the program's foreground: SDL is up and takes the signal.
        "for i in $(seq 600); do [ $(ls /proc/$pid/task | wc -l) -ge 2 ] && break; sleep 0.1; "
        "done; "
        "sleep 0.2; kill -TERM $pid; wait $pid; echo status $?'");
    // The program's own standard output is discarded, so this text comes from the script's echo. A
    // program killed by the signal instead of closing in order would give 143, which is 128 + 15.
    EXPECT_NE(run.out.find("status 0"), std::string::npos) << run.out;
    std::FILE* f = std::fopen(log.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[512] = {};
    EXPECT_NE(std::fgets(line, sizeof line, f), nullptr);
    std::fclose(f);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // first log line begins with the window's drivers.
    EXPECT_EQ(std::string(line).rfind("arblex: window: offscreen/software", 0), 0u) << line;
}

}  // namespace
}  // namespace arblex
