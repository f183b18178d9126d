// DOOR32.SYS read as boards write it, and refused where it cannot be a call.
#include <gtest/gtest.h>

#include "host/door/caller_terminal.h"
#include "host/door/door32_file.h"

namespace arblex {
namespace {

TEST(Door32File, GoodAndBadDropFiles) {
    const std::string good[] = {
        "2\r\n7\r\n38400\r\nBBS\r\n1\r\nName\r\nAlias\r\n10\r\n45\r\n1\r\n4\r\n",
        "2\n7\n38400\nBBS\n1\nName\nAlias\n10\n45\n1\n4",
        " 2 \n7\n0\n\n\n\n\n\n45\n1\n4\nmore lines a board adds\n"};
    for (const std::string& text : good) {
        std::string error;
        std::optional<Door32File> file = parseDoor32(text, error);
        // The checks below dereference the result, so a refusal has to end the test here.
        ASSERT_TRUE(file) << error;
        EXPECT_EQ(file->communication, 2);
        EXPECT_EQ(file->handle, 7);
        EXPECT_EQ(file->minutesLeft, 45);
        EXPECT_EQ(file->emulation, 1);
        EXPECT_EQ(file->node, 4);
    }
    struct Bad {
        std::string text;
        const char* says;
    };
    // Each entry spoils one thing, and the message must name it, counting lines from 1. "4 5"
    // shows that a space inside a number is refused though spaces around it are accepted; type 1
    // is a valid number but still refused.
    const Bad bad[] = {
        {"", "has 0 lines"},
        {"2\n7\n38400\n", "has 3 lines"},
        {"x\n7\n0\n\n\n\n\n\n45\n1\n4\n", "line 1 (communication type)"},
        {"2\n7\n0\n\n\n\n\n\n45\n9\n4\n", "line 10 (emulation)"},
        {"2\n-1\n0\n\n\n\n\n\n45\n1\n4\n", "line 2 (handle)"},
        {"2\n7\n0\n\n\n\n\n\n4 5\n1\n4\n", "line 9 (minutes left)"},
        {"1\n7\n0\n\n\n\n\n\n45\n1\n4\n", "serial line"},
    };
    for (const Bad& b : bad) {
        std::string error;
        EXPECT_FALSE(parseDoor32(b.text, error));
        EXPECT_NE(error.find(b.says), std::string::npos) << error;
    }
}

TEST(CallerTerminal, BbsTypesGetThePcBytesAndOthersTheirTerminfo) {
    // Case does not matter, a version suffix is accepted, and an empty type counts as a BBS
    // terminal.
    for (const char* type :
         {"ANSI", "ansi-bbs", "SyncTERM", "SYNCTERM-1.1", "NetRunner", "ICYTERM", ""})
        EXPECT_TRUE(callerTerminalFacts(type).bbs) << type;
    const TerminalFacts xterm = callerTerminalFacts("XTERM-256COLOR");
    EXPECT_FALSE(xterm.bbs);
    EXPECT_TRUE(xterm.described);
    EXPECT_EQ(xterm.colours, 256);
    // A type that is not a plain name is never looked up as a path.
    const TerminalFacts odd = callerTerminalFacts("../../etc/passwd");
    // Unlike an empty type, an unknown one does not fall back to BBS: both flags stay false.
    EXPECT_FALSE(odd.described);
    EXPECT_FALSE(odd.bbs);
}

}  // namespace
}  // namespace arblex
