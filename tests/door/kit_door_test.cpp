// A kit-built issue is a door as the built-in one is: OUT/arblex with a
// DOOR32.SYS naming the caller's socket shows the maker's issue.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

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

TEST(KitDoor, AKitBuiltIssueRunsAsADoorFromDoor32Sys) {
    const fs::path work = makeTestFolder("kit-door");
    // The page is copied, not run: stand-ins of its files serve.
    const fs::path page = work / "page";
    fs::create_directories(page);
    for (const char* f : {"index.html", "arblex.js", "arblex-page.js"})
        std::ofstream(page / f) << "";
    ASSERT_EQ(run(kit + " new " + (work / "issue").string()), 0);
    ASSERT_EQ(run(kit + " build " + (work / "issue").string() + " -o " + (work / "out").string() +
                  " --page " + page.string()),
              0);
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

}  // namespace
}  // namespace arblex
