// The reader as a door, one caller over a socketpair: telnet on standard
// input and output, a board's stdio door and its DOOR32.SYS; what the caller
// sees against a local terminal of the same kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "door_process.h"
#include "door_screens.h"
#include "pty_session.h"
#include "telnet_caller.h"
#include "test_folder.h"

namespace arblex {
namespace {

// The same reading for any caller: no to the question, the second article
// opened and left, then Esc at the menu. Each step waits for the screen.
template <typename Terminal>
void readAndLeave(Terminal& t, const std::function<std::string()>& output) {
    ASSERT_TRUE(t.waitForText(4, "handle it?", guard));
    t.send("n");
    ASSERT_TRUE(t.waitFor(menuShown, guard));
    t.send("\x1b[B");
    t.send("\r");
    ASSERT_TRUE(t.waitFor(
        [&](const VtermScreen&) { return output().find("Done-O-Meter") != std::string::npos; },
        guard));
    t.send("\x1b");
    ASSERT_TRUE(t.waitForText(16, "Information about ARBLEX", guard));
    t.send("\x1b");
}

// One caller of a door started with arguments, over a socketpair.
struct DoorCall {
    DoorCall(const std::vector<std::string>& arguments, CallerSide side)
        : door(arguments, connection.door),
          caller((connection.handedOver(), connection.caller), side) {}
    Connection connection;
    DoorProcess door;
    TelnetCaller caller;
};

// No to the question (or Esc), then Esc at the menu: the door ends as it should.
void answerThenLeave(DoorCall& call, const std::string& answer) {
    ASSERT_TRUE(call.caller.waitForText(4, "handle it?", guard));
    call.caller.send(answer);
    ASSERT_TRUE(call.caller.waitFor(menuShown, guard));
    call.caller.send("\x1b");
    ASSERT_TRUE(call.caller.waitClosed(guard));
    EXPECT_EQ(call.door.wait(guard), 0);
}

class Doors : public ::testing::Test {
  protected:
    void SetUp() override { directory_ = makeTestFolder("arblex-doors"); }
    void TearDown() override { std::filesystem::remove_all(directory_); }
    std::filesystem::path directory_;
};

// The final screen, every cell: its glyph and, where asked, its colours.
// Without colours a caller's glyph drawn in its background's colour shows
// nothing, whatever it is: 16 colours leave glyphs faded to black in place.
void expectSameScreen(const VtermScreen& caller, const VtermScreen& local, bool colours) {
    int differing = 0;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            const VtermCell a = caller.cell(row, column), b = local.cell(row, column);
            const bool same = colours
                                  ? a.character == b.character && a.foreground == b.foreground &&
                                        a.background == b.background
                                  : a.character == b.character || a.foreground == a.background;
            if (!same && ++differing < 4)
                ADD_FAILURE() << "row " << row << " column " << column << ": "
                              << static_cast<uint32_t>(a.character) << " against "
                              << static_cast<uint32_t>(b.character);
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(Doors, ATelnetCallerIsNegotiatedWithAndSeesWhatALocalTerminalOfItsTypeShows) {
    PtySession local(readerProgram, directory_,
                     {"SDL_AUDIODRIVER=dummy", "TERM=xterm-256color", "COLORTERM="});
    readAndLeave(local, [&] { return local.output(); });
    ASSERT_EQ(local.waitExit(guard), 0);

    struct Case {
        const char* type;
        bool cp437;
        bool colours;  // compared as well as the glyphs
    };
    for (const Case& c : {Case{"xterm-256color", false, true}, Case{"SYNCTERM", true, false}}) {
        SCOPED_TRACE(c.type);
        Connection connection;
        DoorProcess door({"--telnet"}, connection.door, -1, {}, directory_.string());
        connection.handedOver();
        TelnetCaller caller(connection.caller, CallerSide{c.type, 80, 25, c.cp437});
        readAndLeave(caller, [&] { return caller.text(); });
        ASSERT_TRUE(caller.waitClosed(guard));
        EXPECT_EQ(door.wait(guard), 0);
        const std::vector<std::string>& said = caller.commands();
        for (const char* offer :
             {"WILL 1", "WILL 3", "WILL 0", "DO 0", "DO 31", "DO 24", "SB 24 1"})
            EXPECT_NE(std::find(said.begin(), said.end(), offer), said.end()) << offer;
        expectSameScreen(caller.screen(), local.screen(), c.colours);
        const std::string line = door.report();
        EXPECT_NE(line.find(std::string(" ") + c.type + " 80x25 \"closing screen\" "),
                  std::string::npos)
            << line;
        if (c.cp437) {
            EXPECT_EQ(caller.text().find("\xe2\x96"), std::string::npos);  // no UTF-8 blocks
            EXPECT_NE(caller.text().find("\x1b[1;3"), std::string::npos);  // bright by bold
            EXPECT_EQ(caller.text().find("\x1b[11m"), std::string::npos);  // no map to switch
            EXPECT_EQ(caller.text().find("\x1b[?33"), std::string::npos);  // no iCE here
        }
    }
}

TEST_F(Doors, AWindowChangeMidCallIsAResizeAndTooSmallShowsTheNotice) {
    DoorCall call({"--telnet"}, CallerSide{});
    TelnetCaller& caller = call.caller;
    ASSERT_TRUE(caller.waitForText(4, "handle it?", guard));
    caller.send("n");
    ASSERT_TRUE(caller.waitFor(menuShown, guard));
    caller.resize(70, 20);
    ASSERT_TRUE(caller.waitForText(0, "ARBLEX needs 80x25; this terminal is now 70x20", guard));
    caller.resize(80, 25);
    ASSERT_TRUE(caller.waitFor(menuShown, guard));
    caller.send("\x1b");
    EXPECT_TRUE(caller.waitClosed(guard));
    EXPECT_EQ(call.door.wait(guard), 0);
}

TEST_F(Doors, ACallerWhoSaysNeitherTypeNorSizeIsAnAnsiBbsTerminalOf80x25) {
    DoorCall call({"--telnet"}, CallerSide{"", 0, 0, true});
    answerThenLeave(call, "\x1b");
    EXPECT_NE(call.door.report().find(" - 80x25 \"closing screen\""), std::string::npos);
}

TEST_F(Doors, ACallerBelow80x25IsToldWhyAndLetGo) {
    DoorCall call({"--telnet"}, CallerSide{"xterm", 60, 20});
    ASSERT_TRUE(call.caller.waitClosed(guard));
    EXPECT_NE(call.caller.text().find("the terminal is 60x20; ARBLEX needs at least 80x25\r\n"),
              std::string::npos)
        << call.caller.text();
    EXPECT_EQ(call.door.wait(guard), 1);
}

TEST_F(Doors, AStdioDoorTakesRawBytesBothWays) {
    DoorCall call({"--door"}, CallerSide{"", 80, 25, true, false});
    answerThenLeave(call, "n");
    EXPECT_EQ(call.caller.text().find("\xff\xfb"), std::string::npos);  // no telnet offers
}

// DOOR32.SYS as a board writes it, line by line.
std::string dropFile(const std::string& type, const std::string& handle,
                     const std::string& emulation, const std::string& end = "\r\n",
                     const std::string& minutes = "30") {
    const std::string lines[] = {type,    handle, "38400", "Test BBS 1.0", "1", "Real Name",
                                 "Alias", "100",  minutes, emulation,      "3"};
    std::string text;
    for (const std::string& l : lines) text += l + end;
    return text;
}

TEST_F(Doors, Door32SysTellsTheDoorHowTheCallerIsConnected) {
    struct Case {
        const char* name;
        std::string file;
        int status;              // the door's exit status
        const char* callerSees;  // on the connection
        const char* errorHas;    // on standard error or in the call's line
    };
    const Case cases[] = {
        {"telnet socket, CRLF", dropFile("2", "5", "1"), 0, "handle it?", ""},
        {"telnet socket, LF", dropFile("2", "5", "1", "\n"), 0, "handle it?", ""},
        {"ASCII only", dropFile("2", "5", "0"), 1, "your terminal is set to ASCII only", "ASCII"},
        {"no minutes left", dropFile("2", "5", "1", "\r\n", "0"), 1, "No time is left", "minutes"},
        {"a handle that is no socket", dropFile("2", "0", "1"), 1, "", "is not a socket"},
        {"a serial line", dropFile("1", "5", "1"), 1, "", "serial line"},
        {"missing lines", dropFile("2", "5", "1").substr(0, 30), 1, "", "lines; it needs 11"},
        {"a word for a number", dropFile("2", "five", "1"), 1, "", "line 2 (handle)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = directory_ / "DOOR32.SYS";
        std::ofstream(file) << c.file;
        Connection connection;
        DoorProcess door({"--door32", file.string()}, connection.door, 5, {}, directory_.string());
        connection.handedOver();
        TelnetCaller caller(connection.caller, CallerSide{"", 0, 0, true});
        if (std::string(c.callerSees) == "handle it?") {
            ASSERT_TRUE(caller.waitForText(4, "handle it?", guard));
            caller.send("\x1b");
            ASSERT_TRUE(caller.waitFor(menuShown, guard));
            caller.send("\x1b");
        }
        caller.waitClosed(guard);
        EXPECT_EQ(door.wait(guard), c.status);
        EXPECT_NE(caller.text().find(c.callerSees), std::string::npos) << caller.text();
        EXPECT_NE(door.report().find(c.errorHas), std::string::npos);
    }
}

TEST_F(Doors, Door32SysOfALocalCallerShowsTheIssueInThisTerminal) {
    const std::filesystem::path file = directory_ / "door32.sys";
    std::ofstream(file) << dropFile("0", "0", "1");
    PtySession local(readerProgram, directory_, {"SDL_AUDIODRIVER=dummy"}, 80, 25,
                     {"--door32", file.string()});
    ASSERT_TRUE(local.waitForText(4, "handle it?", guard));
    local.send("\x1b");
    ASSERT_TRUE(local.waitFor(menuShown, guard));
    local.send("\x1b");
    EXPECT_EQ(local.waitExit(guard), 0);
}

}  // namespace
}  // namespace arblex
