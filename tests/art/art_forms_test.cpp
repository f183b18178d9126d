// One small file for each form an editor writes, read through the format
// table by its name, with the cells it must give and what is said of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "art/ansi_art.h"
#include "art/art_formats.h"
#include "art_fixture.h"

namespace arblex::art {
namespace {

struct Cell {
    // Both count from 0, unlike the note positions of a case, which start at 1.
    int row, column;
    uint8_t character, attribute;
};

struct FormCase {
    const char* name;
    // Not opened: its extension picks the format, and the content comes from bytes.
    const char* file;
    // May hold zero bytes, so such cases build it from counted strings; a plain literal would end
    // at its first zero.
    std::string bytes;
    int rows;
    std::vector<Cell> cells;
    std::string note;  // a part of the only note, or "" for none
    // Position of the note in the source, with escape sequences counted in. After 80 letters and
    // the four bytes of ESC[0m, the carriage return stands at column 85.
    int noteLine, noteColumn;
    // Expected of usesIce(). In these cases it goes with an expected attribute that has bit 7 set,
    // whether that came from iCE colours, plain blink or a bright background.
    bool ice;
    // When true, rows and cells are not compared, so such a case leaves them at 0 and empty.
    bool error;

    // The defaults describe a picture without notes, iCE or errors. Arguments are positional, so a
    // case that expects iCE alone still passes an empty note and 1, 1 before the true.
    FormCase(const char* name_, const char* file_, std::string bytes_, int rows_,
             std::vector<Cell> cells_, std::string note_ = "", int noteLine_ = 1,
             int noteColumn_ = 1, bool ice_ = false, bool error_ = false)
        : name(name_),
          file(file_),
          bytes(std::move(bytes_)),
          rows(rows_),
          cells(std::move(cells_)),
          note(std::move(note_)),
          noteLine(noteLine_),
          noteColumn(noteColumn_),
          ice(ice_),
          error(error_) {}
};

// The last row ends in CR LF as well, and a line end with nothing after it adds no row, so 400
// lines give 400 rows. The last one reads "row 399", which puts its 3 at column 4.
std::string rowsOfText(int rows) {
    std::string text;
    for (int r = 0; r < rows; ++r) text += "row " + std::to_string(r) + "\r\n";
    return text;
}

// An XBin file of 2 by 2 cells, with width and height as two-byte little-endian numbers, font
// height 16 and then the flags. With flags 4 | 8, the data C3 Z CE is one run: the top two bits of
// C3 repeat character and attribute together, and its low six bits, 3, mean 4 cells, which fills
// the picture.
std::string xbin(uint8_t flags, const std::string& data) {
    std::string header = std::string("XBIN\x1a", 5) + '\x02' + '\0' + '\x02' + '\0' + '\x10';
    return header + static_cast<char>(flags) + data;
}

class ArtForms : public testing::TestWithParam<FormCase> {};

TEST_P(ArtForms, GiveTheirCells) {
    const FormCase& c = GetParam();
    const ArtFormat* format = artFormatOf(c.file);
    ASSERT_NE(format, nullptr);
    // A .bin without a SAUCE record has 160 bytes to a row, so A, 0x9F and 158 zeros fill row 0
    // and B starts row 1. With a binary-text record of file type 1 the width is 2 columns: ABCD is
    // row 0 and EF starts row 1.
    ArtPicture picture = format->read(bytesOf(c.bytes));
    if (c.note.empty()) {
        EXPECT_TRUE(picture.notes.empty()) << picture.notes.front().message;
    } else {
        // A failed read may leave other notes beside the expected one, so there it is searched for
        // but not counted.
        if (!c.error) {
            EXPECT_EQ(picture.notes.size(), 1u);
        }
        // Matching part of the text also checks a count inside it. In Colour256, A and B use a
        // colour without an exact match and C does not, so one note at column 12, where A stands,
        // says 2 cells.
        auto note = std::find_if(picture.notes.begin(), picture.notes.end(), [&](const ArtNote& n) {
            return n.message.find(c.note) != std::string::npos;
        });
        ASSERT_NE(note, picture.notes.end());
        EXPECT_EQ(note->line, c.noteLine);
        EXPECT_EQ(note->column, c.noteColumn);
    }
    EXPECT_EQ(picture.errors(), c.error);
    if (c.error) return;
    EXPECT_EQ(picture.rows, c.rows);
    ASSERT_EQ(picture.cells.size(), static_cast<size_t>(c.rows) * pictureRowBytes);
    // A dark grey ground is colour 8, so Colour24Bit gives 0x86, brown (6) on grey, and bit 7 is
    // set although no blink was asked for.
    EXPECT_EQ(picture.usesIce(), c.ice);
    for (const Cell& cell : c.cells) {
        const size_t at = static_cast<size_t>(cell.row) * pictureRowBytes + cell.column * 2;
        EXPECT_EQ(picture.cells[at], cell.character) << cell.row << "," << cell.column;
        EXPECT_EQ(picture.cells[at + 1], cell.attribute) << cell.row << "," << cell.column;
    }
}

const std::string eighty(80, 'x');
// ESC[0;1;34m is blue (1) made bright by 8, giving 9. CR LF and a lone LF both return to column 0,
// so two cases share this list.
const std::vector<Cell> abcd = {{0, 0, 'A', 9}, {0, 1, 'B', 9}, {1, 0, 'C', 9}, {1, 1, 'D', 9}};

INSTANTIATE_TEST_SUITE_P(
    Editors, ArtForms,
    testing::Values(
        FormCase{"CrLf", "a.ans", "\x1b[0;1;34mAB\r\nCD\r\n", 2, abcd},
        FormCase{"LfAlone", "a.ans", "\x1b[0;1;34mAB\nCD\n", 2, abcd},
        FormCase{"CrAlone", "a.ans", "AB\rC", 1, {{0, 0, 'C', 7}, {0, 1, 'B', 7}}},
        FormCase{"EightyColumnsThenCrLf",
                 "a.ans",
                 eighty + "\r\ny",
                 3,
                 {{0, 79, 'x', 7}, {1, 0, ' ', 7}, {2, 0, 'y', 7}},
                 "80 columns then a line end: a blank row follows, as on DOS",
                 1,
                 81},
        FormCase{"EightyColumnsWithSgrBeforeTheLineEnd",
                 "a.ans",
                 withSauce(eighty + "\x1b[0m\r\ny", 80, 3),
                 3,
                 {{2, 0, 'y', 7}},
                 "80 columns then a line end",
                 1,
                 85},
        FormCase{"PastColumn80WithoutSauce",
                 "a.ans",
                 eighty + "yz",
                 2,
                 {{1, 0, 'y', 7}, {1, 1, 'z', 7}},
                 "wraps at column 80",
                 1,
                 81},
        FormCase{
            "PastColumn80WithSauce", "a.ans", withSauce(eighty + "yz", 80, 2), 2, {{1, 0, 'y', 7}}},
        FormCase{"SauceWidth40",
                 "a.ans",
                 withSauce(std::string(41, 'x'), 40, 2),
                 2,
                 {{0, 39, 'x', 7}, {0, 40, ' ', 7}, {1, 0, 'x', 7}}},
        FormCase{"SauceWiderThan80",
                 "a.ans",
                 withSauce("x", 132, 1),
                 0,
                 {},
                 "a width of 132 columns",
                 1,
                 81,
                 false,
                 true},
        FormCase{"Utf8WithBom",
                 "a.ans",
                 "\xEF\xBB\xBF\xE2\x96\x88"
                 "A\r\nB",
                 2,
                 {{0, 0, 219, 7}, {0, 1, 'A', 7}, {1, 0, 'B', 7}},
                 "read as UTF-8"},
        FormCase{"AsciiWithBom",
                 "a.ans",
                 "\xEF\xBB\xBF"
                 "AB",
                 1,
                 {{0, 0, 'A', 7}}},
        FormCase{"Utf8BoxDrawing",
                 "a.ans",
                 "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\r\n\xE2\x94\x82\xE2\x96\x91\xE2\x94\x82",
                 2,
                 {{0, 0, 218, 7},
                  {0, 1, 196, 7},
                  {0, 2, 191, 7},
                  {1, 0, 179, 7},
                  {1, 1, 176, 7},
                  {1, 2, 179, 7}},
                 "read as UTF-8"},
        FormCase{"Cp437BoxDrawing",
                 "a.ans",
                 "\xDA\xC4\xBF\r\n\xB3\xB0\xB3",
                 2,
                 {{0, 0, 218, 7}, {0, 1, 196, 7}, {1, 1, 176, 7}}},
        FormCase{"IceBySauceFlag",
                 "a.ans",
                 withSauce("\x1b[5;44mA", 80, 1, sauceIceFlag),
                 1,
                 {{0, 0, 'A', 0x97}},
                 "",
                 1,
                 1,
                 true},
        FormCase{"IceBySequence",
                 "a.ans",
                 "\x1b[?33h\x1b[1;5;41mA\x1b[?33l",
                 1,
                 {{0, 0, 'A', 0xCF}},
                 "",
                 1,
                 1,
                 true},
        FormCase{"BlinkWithoutIce",
                 "a.ans",
                 "\x1b[5mA",
                 1,
                 {{0, 0, 'A', 0x87}},
                 "blink without iCE colours",
                 1,
                 1,
                 true},
        FormCase{"AixtermBright", "a.ans", "\x1b[91;104mA", 1, {{0, 0, 'A', 0x9C}}, "", 1, 1, true},
        FormCase{"PabloDraw24BitExact",
                 "a.ans",
                 "\x1b[1;255;85;85t\x1b[0;0;0;170tA",
                 1,
                 {{0, 0, 'A', 0x1C}}},
        FormCase{"PabloDraw24BitNearest",
                 "a.ans",
                 "\x1b[1;250;90;80tAB\x1b[0mC",
                 1,
                 {{0, 0, 'A', 0x0C}, {0, 2, 'C', 7}},
                 "2 cells use colours outside",
                 1,
                 15},
        FormCase{"Colour256",
                 "a.ans",
                 "\x1b[38;5;196mA\x1b[48;5;21mB\x1b[38;5;9;48;5;0mC",
                 1,
                 {{0, 0, 'A', 0x04}, {0, 1, 'B', 0x14}, {0, 2, 'C', 0x0C}},
                 "2 cells use colours outside",
                 1,
                 12},
        FormCase{"Colour24Bit",
                 "a.ans",
                 "\x1b[38;2;170;85;0;48;2;85;85;85mA",
                 1,
                 {{0, 0, 'A', 0x86}},
                 "",
                 1,
                 1,
                 true},
        FormCase{"NoWrapMode", "a.ans", "\x1b[?7l" + eighty + "y\x1b[?7h", 1, {{0, 79, 'y', 7}}},
        FormCase{"EraseBelow",
                 "a.ans",
                 "AB\r\nCD\x1b[1;2H\x1b[J",
                 2,
                 {{0, 0, 'A', 7}, {0, 1, ' ', 7}, {1, 0, ' ', 7}}},
        FormCase{"EraseLineStartAndWhole",
                 "a.ans",
                 "ABCD\x1b[3D\x1b[1K\r\nEF\x1b[2K",
                 2,
                 {{0, 0, ' ', 7}, {0, 1, ' ', 7}, {0, 2, 'C', 7}, {1, 0, ' ', 7}}},
        FormCase{"PlainText",
                 "a.asc",
                 "\x1b[31mA\nB",
                 2,
                 {{0, 0, 27, 7}, {0, 1, '[', 7}, {1, 0, 'B', 7}}},
        FormCase{"Utf8Unmappable",
                 "a.ans",
                 "A\r\nB\xE2\x9C\x93",
                 0,
                 {},
                 "U+2713 has no form in code page 437",
                 2,
                 2,
                 false,
                 true},
        FormCase{"BinaryText",
                 "a.bin",
                 std::string("A\x9F") + std::string(158, '\0') + "B\x07" + std::string(2, '\x1a'),
                 2,
                 {{0, 0, 'A', 0x9F}, {1, 0, 'B', 7}, {1, 1, 0x1a, 0x1a}},
                 "",
                 1,
                 1,
                 true},
        FormCase{"BinaryTextSauceWidth",
                 "a.bin",
                 withSauce("ABCDEF", 0, 0, 0, sauceBinaryText, 1),
                 2,
                 {{0, 0, 'A', 'B'}, {0, 1, 'C', 'D'}, {0, 2, ' ', 7}, {1, 0, 'E', 'F'}}},
        FormCase{"XBinCompressed",
                 "a.xb",
                 xbin(4 | 8, "\xC3Z\xCE"),
                 2,
                 {{0, 0, 'Z', 0xCE}, {0, 1, 'Z', 0xCE}, {1, 1, 'Z', 0xCE}, {0, 2, ' ', 7}},
                 "",
                 1,
                 1,
                 true},
        FormCase{"XBinRawWithPalette",
                 "a.xb",
                 xbin(1, std::string(48, '\0') + "a\x01"
                                                 "b\x02"
                                                 "c\x03"
                                                 "d\x04"),
                 2,
                 {{0, 0, 'a', 1}, {0, 1, 'b', 2}, {1, 0, 'c', 3}, {1, 1, 'd', 4}},
                 "palette is ignored"},
        FormCase{
            "TwentyThreeRows", "a.ans", rowsOfText(23), 23, {{22, 0, 'r', 7}, {22, 5, '2', 7}}},
        FormCase{"FourHundredRows",
                 "a.ans",
                 rowsOfText(400),
                 400,
                 {{399, 0, 'r', 7}, {399, 4, '3', 7}, {399, 6, '9', 7}}}),
    caseName<FormCase>);

TEST(ArtFormats, OneTableNamesEveryFormatByItsExtension) {
    EXPECT_EQ(artExtensionList(), ".ans, .asc, .bin or .xb");
    // Extensions match in either case, and the lookup returns the table's own entry, so the
    // addresses can be compared.
    EXPECT_EQ(artFormatOf("PIECE.ANS"), &artFormats()[0]);
    EXPECT_EQ(artFormatOf("x.xb")->name, "XBin");
    EXPECT_EQ(artFormatOf("x.png"), nullptr);
}

TEST(ArtNotes, RowsPastTheTenthAreCountedInOneNote) {
    std::string art;
    for (int r = 0; r < 14; ++r) art += eighty + "\r\n";
    ArtPicture picture = readAnsiArt(bytesOf(art));
    ASSERT_EQ(picture.notes.size(), 11u);
    EXPECT_EQ(picture.notes[9].line, 10);
    EXPECT_EQ(picture.notes[10].line, 11);
    EXPECT_NE(picture.notes[10].message.find("3 more rows"), std::string::npos);
    EXPECT_EQ(picture.rows, 27);
}

// A kind is the mark after the bracket plus the final letter, not the number: ?1l joins ?25l as
// its "1 more", while ?25h differs in the letter and =5h in the mark. Notes stay in the order
// their kinds first appear.
TEST(ArtNotes, OneNotePerKindOfSkippedSequenceAndFile) {
    ArtPicture picture =
        readAnsiArt(bytesOf("\x1b[?25lA\x1b[?25h\x1b[=5hB\x1b[?1l"
                            "C"));
    ASSERT_EQ(picture.notes.size(), 3u);
    EXPECT_EQ(picture.notes[0].sequence, "ESC[?25l");
    EXPECT_NE(picture.notes[0].message.find("1 more"), std::string::npos);  // ?1l
    EXPECT_EQ(picture.notes[1].sequence, "ESC[?25h");
    EXPECT_EQ(picture.notes[2].sequence, "ESC[=5h");
}

// Here each unlisted SGR number is a kind of its own. The 100 numbers from 200 fill 20 notes, and
// note 21 takes the other 80 kinds, named after the first of them, 220. The three repeats of 250
// fall among those, so it counts 80 + 3 = 83 sequences.
TEST(ArtNotes, GarbageOfManyKindsGivesABoundedListOfNotes) {
    std::string art;
    for (int n = 200; n < 300; ++n) art += "\x1b[" + std::to_string(n) + "mx";
    for (int k = 0; k < 3; ++k) art += "\x1b[250m";
    // The record's width keeps the wrap at column 80 from adding a note of its own. The 100
    // letters take 80 cells of row 0 and 20 of row 1.
    ArtPicture picture = readAnsiArt(bytesOf(withSauce(art, 80, 2)));
    ASSERT_EQ(picture.notes.size(), 21u);
    EXPECT_EQ(picture.notes[0].sequence, "ESC[200m");
    const ArtNote& rest = picture.notes[20];
    EXPECT_EQ(rest.sequence, "ESC[220m");
    EXPECT_NE(rest.message.find("skipped 83 more sequences of 80 more kinds"), std::string::npos)
        << rest.message;
    EXPECT_EQ(picture.rows, 2);  // the x's still painted
}

}  // namespace
}  // namespace arblex::art
