/*
 * Prints strings ended by $ and reads the result back from text memory, where a cell is two bytes,
 * character then attribute, 80 cells to a row.
 */
#include <gtest/gtest.h>

#include <string>

#include "dos/console.h"
#include "dos/dos_state.h"
#include "pc/vga.h"

namespace arblex {
namespace {

std::string rowText(int row) {
    std::string text;
    for (int c = 0; c < 80; ++c) text += static_cast<char>(textMemory()[(row * 80 + c) * 2]);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

class Teletype : public ::testing::Test {
  protected:
    void SetUp() override { resetMachine(); }
    void TearDown() override { resetMachine(); }
};

TEST_F(Teletype, LineFeedThenCarriageReturnAsDosDoes) {
    printText("one\n\rtwo\nthree$ignored");
    EXPECT_EQ(rowText(0), "one");
    EXPECT_EQ(rowText(1), "two");
    EXPECT_EQ(rowText(2), "   three");  // LF alone keeps the column
    EXPECT_EQ(vga().cursorRow, 2);
    EXPECT_EQ(vga().cursorColumn, 8);
}

TEST_F(Teletype, KeepsTheCellAttribute) {
    textMemory()[1] = 0x1E;
    printText("A$");
    EXPECT_EQ(textMemory()[0], 'A');
    EXPECT_EQ(textMemory()[1], 0x1E);
}

TEST_F(Teletype, WrapsAtColumnEightyAndScrollsAtTheBottom) {
    // x and y fill columns 78 and 79, z wraps below row 24, and the scroll lifts xy to row 23.
    setCursorPosition(0, 24, 78);
    printText("xyz$");
    EXPECT_EQ(rowText(23).substr(78), "xy");
    EXPECT_EQ(rowText(24), "z");
    EXPECT_EQ(vga().cursorRow, 24);
    printText("\n\r\n\r$");
    EXPECT_EQ(rowText(21).substr(78), "xy");
    EXPECT_EQ(rowText(22), "z");
    EXPECT_EQ(rowText(24), "");
}

TEST_F(Teletype, BackspaceStopsAtTheLeftEdge) {
    // The cursor goes from 2 to 1 to 0 and stays there; c replaces a, and b remains because
    // backspace erases nothing.
    printText("ab\b\b\bc$");
    EXPECT_EQ(rowText(0), "cb");
}

}  // namespace
}  // namespace arblex
