/*
 * Feeds short strings of text and escape sequences to parseAnsPicture() and checks what comes
 * back: the painted cells and row count, the first write that sets attribute bit 7, or the error
 * for a sequence it refuses. Two tables drive the painting and error checks, each entry parsed
 * afresh, and separate tests cover bit 7 and a cursor that runs too far down.
 */
#include "ans_picture.h"

#include <gtest/gtest.h>

#include <string>

#include "fixture.h"

namespace arblex::ansc {
namespace {

// One expected cell, with row and column counted from 0, although the positions in the escape
// sequences count from 1: ESC[3;5H leads to row 2, column 4.
struct Cell {
    int row;
    int column;
    uint8_t character;
    // The low four bits are the foreground, with 8 for bright, and the background starts at bit 4.
    // Bold yellow on blue is 6 + 8 and 1, so 0x1E. Inverse swaps the colours but leaves bright in
    // front: bold grey on black becomes 0x78.
    uint8_t attribute;
};

struct PictureCase {
    const char* name;
    std::string input;
    // Rows count down to the last one painted, so line ends and moves after it add none. After 80
    // characters the cursor is already on row 1, so a line end there leads to row 2, and a
    // character painted then makes 3 rows.
    int rows;
    // Cells not listed here go unchecked. Entries of 32 with attribute 7 prove that a cell was
    // skipped or cleared and not painted in the current colours.
    std::vector<Cell> cells;
};

const std::string eightyX(80, 'x');

class AnsPictureTest : public testing::TestWithParam<PictureCase> {};

TEST_P(AnsPictureTest, PaintsTheExpectedCells) {
    const PictureCase& c = GetParam();
    AnsPicture picture = parseAnsPicture(bytesOf(c.input));
    // The assertion ends the test here, since the cells of a refused picture say nothing about
    // painting.
    ASSERT_FALSE(picture.error) << picture.error->message << " " << picture.error->sequence;
    EXPECT_EQ(picture.rows, c.rows);
    // This must hold before the loop, which indexes the cells without a range check.
    ASSERT_EQ(picture.cells.size(), static_cast<size_t>(c.rows) * pictureRowBytes);
    for (const Cell& cell : c.cells) {
        // A cell takes two bytes, the character and then its attribute, so column 3 starts 6 bytes
        // into its row.
        size_t at = static_cast<size_t>(cell.row) * pictureRowBytes + cell.column * 2;
        EXPECT_EQ(picture.cells[at], cell.character)
            << "row " << cell.row << " col " << cell.column;
        EXPECT_EQ(picture.cells[at + 1], cell.attribute)
            << "row " << cell.row << " col " << cell.column;
    }
}

// Attributes are text-mode colours: ANSI red (31) is colour 4, ANSI blue (34) colour 1.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, AnsPictureTest,
    testing::Values(
        PictureCase{"PlainText", "AB", 1, {{0, 0, 'A', 7}, {0, 1, 'B', 7}, {0, 2, 32, 7}}},
        PictureCase{
            "AnsiColoursInTextModeOrder",
            "\x1b[31mR\x1b[34mB\x1b[33mY\x1b[36mC\x1b[44mx",
            1,
            {{0, 0, 'R', 4}, {0, 1, 'B', 1}, {0, 2, 'Y', 6}, {0, 3, 'C', 3}, {0, 4, 'x', 0x13}}},
        PictureCase{"BoldIsBrightForeground",
                    "\x1b[1;33mA\x1b[22mB\x1b[1;44mC",
                    1,
                    {{0, 0, 'A', 14}, {0, 1, 'B', 6}, {0, 2, 'C', 0x1E}}},
        PictureCase{"ResetAndDefaults",
                    "\x1b[1;31;44mA\x1b[0mB\x1b[1;31;44m\x1b[mC\x1b[1;31;42m\x1b[39mD\x1b[49mE",
                    1,
                    {{0, 0, 'A', 0x1C},
                     {0, 1, 'B', 7},
                     {0, 2, 'C', 7},
                     {0, 3, 'D', 0x2F},
                     {0, 4, 'E', 0x0F}}},
        PictureCase{"InverseSwapsColoursBrightStaysInFront",
                    "\x1b[31;44;7mA\x1b[27mB\x1b[0;1;7mC",
                    1,
                    {{0, 0, 'A', 0x41}, {0, 1, 'B', 0x14}, {0, 2, 'C', 0x78}}},
        PictureCase{"ForwardSkipsWithoutPainting",
                    "\x1b[1mA\x1b[3CB",
                    1,
                    {{0, 1, 32, 7}, {0, 3, 32, 7}, {0, 4, 'B', 15}}},
        PictureCase{"ForwardStopsAtLastColumn", "\x1b[100CA", 1, {{0, 79, 'A', 7}}},
        PictureCase{
            "BackUpAndDown",
            "ABC\x1b[2DX\r\n\r\nDE\x1b[2AU\x1b[BV",
            3,
            {{0, 1, 'X', 7}, {2, 0, 'D', 7}, {2, 1, 'E', 7}, {0, 2, 'U', 7}, {1, 3, 'V', 7}}},
        PictureCase{"MovesAreOneWhenZeroOrAbsent",
                    "\x1b[5CA\x1b[0CB\x1b[CC",
                    1,
                    {{0, 5, 'A', 7}, {0, 6, 32, 7}, {0, 7, 'B', 7}, {0, 8, 32, 7}, {0, 9, 'C', 7}}},
        PictureCase{"PositionIsOneBased",
                    "\x1b[3;5HA\x1b[fB\x1b[2;80fC",
                    3,
                    {{2, 4, 'A', 7}, {0, 0, 'B', 7}, {1, 79, 'C', 7}}},
        PictureCase{
            "SaveAndRestore", "A\x1b[s\x1b[5;10HB\x1b[uC", 5, {{0, 1, 'C', 7}, {4, 9, 'B', 7}}},
        PictureCase{"WrapAtColumn80", eightyX + "y", 2, {{0, 79, 'x', 7}, {1, 0, 'y', 7}}},
        PictureCase{
            "LineEndAfterFullRowAddsARow", eightyX + "\r\ny", 3, {{1, 0, 32, 7}, {2, 0, 'y', 7}}},
        PictureCase{"CarriageReturnAndLineFeedApart",
                    "AB\rC\nD",
                    2,
                    {{0, 0, 'C', 7}, {0, 1, 'B', 7}, {1, 1, 'D', 7}}},
        PictureCase{"TrailingLineEndsAddNoRows", "A\r\n\r\n\x1b[5B", 1, {{0, 0, 'A', 7}}},
        PictureCase{"SubEndsThePicture",
                    "A\x1a"
                    "B\r\nC",
                    1,
                    {{0, 0, 'A', 7}, {0, 1, 32, 7}}},
        PictureCase{
            "ClearEmptiesAndHomes", "ABCD\r\nE\x1b[2JF", 1, {{0, 0, 'F', 7}, {0, 1, 32, 7}}},
        PictureCase{"EraseToEndOfLineBlanks",
                    "\x1b[44mABCD\x1b[2D\x1b[K\x1b[0K",
                    1,
                    {{0, 1, 'B', 0x17}, {0, 2, 32, 7}, {0, 3, 32, 7}}},
        PictureCase{"ControlGlyphsArePrintable",
                    "\x01\x09\x7f\xdb",
                    1,
                    {{0, 0, 1, 7}, {0, 1, 9, 7}, {0, 2, 127, 7}, {0, 3, 219, 7}}}),
    caseName<PictureCase>);

// The text AB fills offsets 0 and 1, the six-byte sequence 2 to 7, and C is written from offset 8.
// Index 5 is the attribute of column 2, where 0x8F is blink 0x80, bright 8 and grey 7.
TEST(AnsPictureBit7, BlinkSetsBit7AndNamesItsSequence) {
    AnsPicture picture = parseAnsPicture(bytesOf("AB\x1b[1;5mC"));
    ASSERT_FALSE(picture.error);
    EXPECT_EQ(picture.cells[5], 0x8F);
    ASSERT_TRUE(picture.firstBit7);
    EXPECT_EQ(picture.firstBit7->column, 2);
    EXPECT_EQ(picture.firstBit7->sequence, "ESC[1;5m");
    EXPECT_EQ(picture.firstBit7->sequenceOffset, 2u);
    EXPECT_EQ(picture.firstBit7->writeOffset, 8u);
}

// Blink is on only between the two sequences, where no character is painted, so setting it alone
// must not be recorded.
TEST(AnsPictureBit7, BlinkNeverPaintedIsNoWrite) {
    AnsPicture picture = parseAnsPicture(bytesOf("A\x1b[6m\x1b[0mB"));
    EXPECT_FALSE(picture.firstBit7);
}

// The offset is that of the Esc byte, and the sequence is the text read up to the point of
// refusal, with Esc spelled out. For a private mode that point is the question mark, so the rest
// is not quoted.
struct ErrorCase {
    const char* name;
    std::string input;
    size_t offset;
    std::string sequence;
};

class AnsPictureErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(AnsPictureErrorTest, NamesTheSequenceAndItsOffset) {
    const ErrorCase& c = GetParam();
    AnsPicture picture = parseAnsPicture(bytesOf(c.input));
    // The error is dereferenced below, so a picture that parses after all must stop the test here.
    ASSERT_TRUE(picture.error);
    EXPECT_EQ(picture.error->offset, c.offset);
    EXPECT_EQ(picture.error->sequence, c.sequence);
}

// Several entries differ only slightly from accepted input: ESC[J lacks the 2 that clears, and
// ESC[2;3A has one count too many. In ESC[0;25m one bad parameter refuses the whole sequence,
// though 0 alone is accepted.
INSTANTIATE_TEST_SUITE_P(Fixtures, AnsPictureErrorTest,
                         testing::Values(ErrorCase{"UnknownFinal", "AB\x1b[3z", 2, "ESC[3z"},
                                         ErrorCase{"PrivateMode", "A\x1b[?7h", 1, "ESC[?"},
                                         ErrorCase{"NotCsi", "\x1b(B", 0, "ESC("},
                                         ErrorCase{"UnterminatedAtEnd", "x\x1b[31", 1, "ESC[31"},
                                         ErrorCase{"LoneEscapeAtEnd", "x\x1b", 1, "ESC"},
                                         ErrorCase{"UnlistedSgr", "\x1b[0;25m", 0, "ESC[0;25m"},
                                         ErrorCase{"ExtendedColour", "\x1b[38;5;1m", 0,
                                                   "ESC[38;5;1m"},
                                         ErrorCase{"EraseBelowIsNotClear", "\x1b[J", 0, "ESC[J"},
                                         ErrorCase{"EraseLineStart", "\x1b[1K", 0, "ESC[1K"},
                                         ErrorCase{"MoveWithTwoCounts", "\x1b[2;3A", 0, "ESC[2;3A"},
                                         ErrorCase{"SaveWithParameter", "\x1b[1s", 0, "ESC[1s"}),
                         caseName<ErrorCase>);

// Ten moves of 9999 put the cursor 99990 rows down without an error. Only painting there fails, so
// the offset is that of the A: ten sequences of 7 bytes come before it, which makes 70.
TEST(AnsPictureLimits, RunawayCursorFailsInsteadOfGrowing) {
    std::string input;
    for (int i = 0; i < 10; ++i) input += "\x1b[9999B";
    input += "A";
    AnsPicture picture = parseAnsPicture(bytesOf(input));
    ASSERT_TRUE(picture.error);
    EXPECT_EQ(picture.error->offset, input.size() - 1);
}

}  // namespace
}  // namespace arblex::ansc
