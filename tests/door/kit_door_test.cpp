// A kit-built issue is a door as the built-in one is: OUT/arblex with a
// DOOR32.SYS naming the caller's socket shows the maker's issue.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "door_process.h"
#include "door_screens.h"
#include "telnet_caller.h"
#include "test_folder.h"

namespace arblex {
namespace {

namespace fs = std::filesystem;

const std::string kit = std::string(ARBLEX_BINARY_DIR) + "/arblex-kit";

int run(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A kit issue built in work/out; its first article replaced by piece where given.
void buildIssue(const fs::path& work, const std::string& piece = "") {
    // The page is copied, not run: stand-ins of its files serve.
    const fs::path page = work / "page";
    fs::create_directories(page);
    for (const char* f : {"index.html", "arblex.js", "arblex-page.js"})
        std::ofstream(page / f) << "";
    ASSERT_EQ(run(kit + " new " + (work / "issue").string()), 0);
    if (!piece.empty()) std::ofstream(work / "issue/articles/00.ans", std::ios::binary) << piece;
    ASSERT_EQ(run(kit + " build " + (work / "issue").string() + " -o " + (work / "out").string() +
                  " --page " + page.string()),
              0);
}

TEST(KitDoor, AKitBuiltIssueRunsAsADoorFromDoor32Sys) {
    const fs::path work = makeTestFolder("kit-door");
    ASSERT_NO_FATAL_FAILURE(buildIssue(work));
    std::ofstream(work / "DOOR32.SYS") << "2\r\n5\r\n38400\r\nBBS\r\n1\r\nName\r\nAlias\r\n10\r\n"
                                          "30\r\n1\r\n1\r\n";
    Connection connection;
    DoorProcess door({"--door32", (work / "DOOR32.SYS").string()}, connection.door, 5, {},
                     work.string(), (work / "out/arblex").string());
    connection.handedOver();
    TelnetCaller caller(connection.caller, CallerSide{"", 0, 0, true});
    ASSERT_TRUE(caller.waitForText(4, "handle it?", guard));
    EXPECT_EQ(caller.screen().rowText(0),
              "YOUR MAG for 01/94 (Vol 1, Issue 1) Released February 1st, 1994.");
    caller.send("n");
    ASSERT_TRUE(caller.waitForText(15, "How we score the art", guard));
    caller.send("\x1b");
    ASSERT_TRUE(caller.waitClosed(guard));
    EXPECT_EQ(door.wait(guard), 0);
}

// Where an SGR sequence first sets blink with a background.
size_t firstBlink(const std::string& bytes) {
    static const std::regex sgr("\x1b\\[([0-9]+;)*5;4[0-7]m");
    std::smatch found;
    if (!std::regex_search(bytes, found, sgr)) return std::string::npos;
    return static_cast<size_t>(found.position(0)) + found.str(0).rfind("5;4");
}

// An issue with iCE colours, read by a caller whose terminal takes ESC [?33h:
// it is told so once at the start, bright backgrounds come by blink, and it
// is told back at the end. A plain ANSI caller keeps the nearest of eight backgrounds.
TEST(KitDoor, ICEColoursReachASyncTermCallerByBlink) {
    const fs::path work = makeTestFolder("kit-door-ice");
    // Attribute 9Fh: white on bright blue.
    ASSERT_NO_FATAL_FAILURE(buildIssue(work, "\x1b[?33h\x1b[1;5;44m iCE \x1b[0m line 1\r\n" +
                                                 std::string(30, ' ') + "end of the piece\r\n"));
    for (const bool takesIce : {true, false}) {
        SCOPED_TRACE(takesIce ? "SYNCTERM" : "ANSI");
        Connection connection;
        DoorProcess door({"--telnet"}, connection.door, -1, {}, work.string(),
                         (work / "out/arblex").string());
        connection.handedOver();
        TelnetCaller caller(connection.caller,
                            CallerSide{takesIce ? "SYNCTERM" : "ANSI", 80, 25, true});
        ASSERT_TRUE(caller.waitForText(4, "handle it?", guard));
        caller.send("n");
        ASSERT_TRUE(caller.waitForText(15, "How we score the art", guard));
        caller.send("\r");
        ASSERT_TRUE(caller.waitFor(
            [](const VtermScreen& v) { return v.rowText(3).find("iCE  line 1") == 1; }, guard));
        caller.send("\x1b");
        ASSERT_TRUE(caller.waitForText(15, "How we score the art", guard));
        caller.send("\x1b");
        ASSERT_TRUE(caller.waitClosed(guard));
        EXPECT_EQ(door.wait(guard), 0);
        const std::string& bytes = caller.text();
        const size_t on = bytes.find("\x1b[?33h");
        const size_t blink = firstBlink(bytes);
        const size_t off = bytes.rfind("\x1b[?33l");
        if (!takesIce) {
            EXPECT_EQ(on, std::string::npos);
            EXPECT_EQ(off, std::string::npos);
            EXPECT_EQ(firstBlink(bytes), std::string::npos);  // the nearest of eight
            continue;
        }
        ASSERT_NE(on, std::string::npos);
        EXPECT_EQ(bytes.find("\x1b[?33h", on + 1), std::string::npos);  // once
        ASSERT_NE(blink, std::string::npos);
        ASSERT_NE(off, std::string::npos);
        EXPECT_LT(on, blink);
        EXPECT_EQ(bytes.substr(blink, 4), "5;44");  // white on bright blue
        EXPECT_LT(blink, off);
        EXPECT_NE(bytes.find("25;4", blink), std::string::npos);  // blink off for dark ones
        EXPECT_EQ(bytes.find('m', off), std::string::npos);       // no colour set after
    }
}

}  // namespace
}  // namespace arblex
