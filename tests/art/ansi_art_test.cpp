/*
 * Feeds short byte strings to the ANSI art reader and compares the cells, row count and notes that
 * come back. Inputs go through render, which puts a SAUCE record behind them, so offsets still
 * count from the first byte of the input. One table-driven suite compares chosen cells, the other
 * doubles an input that holds a skipped sequence and inspects the single note that results. Plain
 * tests cover bit 7 of the attribute, an unfinished sequence and a runaway cursor.
 */
#include "art/ansi_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "art_fixture.h"

namespace arblex::art {
namespace {

// Row and column count from 0. The attribute holds the foreground in its low four bits and the
// background above it: a blue ground (1) under bold yellow (6 + 8 = 14) is 0x1E.
struct Cell {
    int row;
    int column;
    uint8_t character;
    uint8_t attribute;
};

// The cells are a sample, so a cell left out of the list is not compared, while rows must match
// the whole picture. A listed 32 with attribute 7 is a cell that was not painted or was erased,
// whatever colours were set at the time.
struct PictureCase {
    const char* name;
    std::string input;
    int rows;
    std::vector<Cell> cells;
};

// Exactly one full row. The next character wraps to row 1, column 0, and a CR LF in its place
// moves down once more, so a y after it lands on row 2.
const std::string eightyX(80, 'x');

// The picture with a SAUCE record of width 80 after it.
ArtPicture render(const std::string& input) {
    return readAnsiArt(bytesOf(withSauce(input, 80, 0)));
}

// True for a picture without notes, so a false result means there is at least one note and the
// failure message can take the front one.
bool onlyWarnings(const ArtPicture& picture) {
    return std::all_of(picture.notes.begin(), picture.notes.end(), [](const ArtNote& n) {
        return n.kind == ArtNote::Kind::warning || n.kind == ArtNote::Kind::blankRowAfter;
    });
}

class AnsPictureTest : public testing::TestWithParam<PictureCase> {};

TEST_P(AnsPictureTest, PaintsTheExpectedCells) {
    const PictureCase& c = GetParam();
    ArtPicture picture = render(c.input);
    ASSERT_TRUE(onlyWarnings(picture)) << picture.notes.front().message;
    EXPECT_EQ(picture.rows, c.rows);
    // Stops the test on a wrong size, since the loop below indexes by the expected row count.
    ASSERT_EQ(picture.cells.size(), static_cast<size_t>(c.rows) * pictureRowBytes);
    for (const Cell& cell : c.cells) {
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
                    {{0, 0, 'C', 7}, {0, 1, 'B', 7}, {1, 0, 'D', 7}, {1, 1, 32, 7}}},
        PictureCase{
            "LineFeedAloneStartsTheNextRow", "AB\nC\n\rD", 3, {{1, 0, 'C', 7}, {2, 0, 'D', 7}}},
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

// The attribute of column 2 is byte 2 * 2 + 1 = 5, and 0x8F is blink (0x80) over bright white
// (15). A and B take offsets 0 and 1, the sequence 2 to 7, and C, the byte that paints, 8.
TEST(AnsPictureBit7, BlinkSetsBit7AndNamesItsSequence) {
    ArtPicture picture = render("AB\x1b[1;5mC");
    EXPECT_EQ(picture.cells[5], 0x8F);
    ASSERT_TRUE(picture.firstBit7);
    EXPECT_EQ(picture.firstBit7->column, 2);
    EXPECT_EQ(picture.firstBit7->sequence, "ESC[1;5m");
    EXPECT_EQ(picture.firstBit7->sequenceOffset, 2u);
    EXPECT_EQ(picture.firstBit7->writeOffset, 8u);
}

// The reset comes before B is painted, so no cell gets the blink attribute: firstBit7 reports a
// painted cell, not a sequence that was read.
TEST(AnsPictureBit7, BlinkNeverPaintedIsNoWrite) {
    ArtPicture picture = render("A\x1b[6m\x1b[0mB");
    EXPECT_FALSE(picture.firstBit7);
}

struct SkipCase {
    const char* name;
    std::string input;
    size_t offset;
    std::string sequence;
    std::string after;  // the characters painted after what was skipped
};

class AnsPictureSkipTest : public testing::TestWithParam<SkipCase> {};

TEST_P(AnsPictureSkipTest, SkipsTheSequenceWithOneNoteThatNamesIt) {
    const SkipCase& c = GetParam();
    // Doubling makes the second sequence fold into the first one's note as "1 more". With A and
    // ESC[?25l the sequences start at offsets 1 and 8, and the note keeps 1.
    ArtPicture picture = render(c.input + c.input);
    ASSERT_EQ(picture.notes.size(), 1u);
    const ArtNote& note = picture.notes.front();
    EXPECT_EQ(note.kind, ArtNote::Kind::skippedSequence);
    EXPECT_EQ(note.offset, c.offset);
    EXPECT_EQ(note.sequence, c.sequence);
    EXPECT_NE(note.message.find("1 more"), std::string::npos) << note.message;
    std::string painted;
    for (size_t at = 0; at < picture.cells.size(); at += 2) {
        // Unpainted cells hold spaces, so dropping spaces leaves what was painted, in order; an
        // expected text therefore cannot contain one.
        if (picture.cells[at] != ' ') painted += static_cast<char>(picture.cells[at]);
    }
    EXPECT_EQ(painted, c.after + c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, AnsPictureSkipTest,
    testing::Values(SkipCase{"UnknownFinal", "AB\x1b[3z", 2, "ESC[3z", "AB"},
                    SkipCase{"OtherPrivateMode", "A\x1b[?25l", 1, "ESC[?25l", "A"},
                    SkipCase{"EqualsMode", "\x1b[=7hA", 0, "ESC[=7h", "A"},
                    SkipCase{"NotCsi", "\x1b(BA", 0, "ESC(", "BA"},
                    SkipCase{"Osc",
                             "\x1b]0;title\x07"
                             "A",
                             0, "ESC]0;title 0x07", "A"},
                    SkipCase{"AnsiMusic",
                             "\x1b[MFT120L8CDE\x0e"
                             "A",
                             0, "ESC[MFT120L8CDE 0x0E", "A"},
                    SkipCase{"UnlistedSgr", "\x1b[0;4mA", 0, "ESC[0;4m", "A"},
                    SkipCase{"MoveWithTwoCounts", "\x1b[2;3AA", 0, "ESC[2;3A", "A"},
                    SkipCase{"SaveWithParameter", "\x1b[1sA", 0, "ESC[1s", "A"}),
    caseName<SkipCase>);

// The SUB that render adds arrives while the sequence is still open. It ends the picture and is
// not part of the sequence the note names.
TEST(AnsPictureSkip, AnUnendedSequenceAtTheEndIsSkipped) {
    ArtPicture picture = render("x\x1b[31");
    ASSERT_EQ(picture.notes.size(), 1u);
    EXPECT_EQ(picture.notes[0].sequence, "ESC[31");
    EXPECT_EQ(picture.rows, 1);
}

// The moves add up to 99,990 rows, yet the error belongs to the A at offset 70, behind ten
// sequences of 7 bytes: it is painting down there that fails, not moving.
TEST(AnsPictureLimits, RunawayCursorFailsInsteadOfGrowing) {
    std::string input;
    for (int i = 0; i < 10; ++i) input += "\x1b[9999B";
    input += "A";
    ArtPicture picture = render(input);
    ASSERT_TRUE(picture.errors());
    EXPECT_EQ(picture.notes.back().offset, input.size() - 1);
}

}  // namespace
}  // namespace arblex::art
