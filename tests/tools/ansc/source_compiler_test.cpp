/*
 * Runs compileSource on small pictures built in memory and checks the cells or the error it
 * returns. withSauce() joins picture text, a SUB byte and a record; the height in that record and
 * the `rows` argument are set separately, so a test can make them disagree. Success means an empty
 * `error` and rows times 160 bytes of cells, while failure means no cells and a message that
 * starts with the file name.
 */
#include "source_compiler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixture.h"

namespace arblex::ansc {
namespace {

using testing::HasSubstr;

TEST(CompileSource, StripsSauceAndFillsBlankRowsUpToItsHeight) {
    CompiledSource compiled = compileSource(withSauce("\x1b[1;31mA", fixtureSauce(3)), "a.ans", 3);
    ASSERT_EQ(compiled.error, "");
    ASSERT_EQ(compiled.cells.size(), 3u * 160);
    EXPECT_EQ(compiled.cells[0], 'A');
    // Bold red: ANSI colour 1 is 4 in the attribute byte, and bold adds 8, giving 0x0C. The blank
    // cells after it must have attribute 7, not this colour.
    EXPECT_EQ(compiled.cells[1], 0x0C);
    for (size_t i = 2; i < compiled.cells.size(); i += 2) {
        ASSERT_EQ(compiled.cells[i], 32) << i;
        ASSERT_EQ(compiled.cells[i + 1], 7) << i;
    }
}

TEST(CompileSource, IgnoresCommentBytesBetweenSubAndRecord) {
    std::vector<uint8_t> source = withSauce("AB", fixtureSauce(1));
    // "AB" and SUB take bytes 0 to 2, so the extra bytes land between SUB and the record. Painted,
    // they would start in the third cell, whose character is cells[4].
    source.insert(source.begin() + 3, {'j', 'u', 'n', 'k'});
    CompiledSource compiled = compileSource(source, "a.ans", 1);
    ASSERT_EQ(compiled.error, "");
    EXPECT_EQ(compiled.cells[4], 32);
}

// 80 characters fill a row, so 160 end in the last column of row 2. No third row may begin until
// one more character arrives, as the 161-character failure case shows at byte offset 160.
TEST(CompileSource, AFullLastRowEndsExactlyAtItsHeight) {
    CompiledSource compiled =
        compileSource(withSauce(std::string(160, 'x'), fixtureSauce(2)), "a.ans", 2);
    EXPECT_EQ(compiled.error, "");
}

struct FailureCase {
    const char* name;
    std::vector<uint8_t> source;
    int rows;
    std::vector<std::string> message;  // parts the message must contain
};

// Varies the three record fields that the failure cases need; the rest stay as in fixtureSauce().
SauceRecord sauceWith(int rows, uint16_t width, uint8_t fileType) {
    SauceRecord sauce = fixtureSauce(rows);
    sauce.tInfo1 = width;
    sauce.fileType = fileType;
    return sauce;
}

class CompileSourceFailure : public testing::TestWithParam<FailureCase> {};

// Rows and columns in these messages count from 0. In the Bit7 case, ESC[5m takes bytes 1 to 4, so
// B is at byte offset 5 and in row 0, column 1.
TEST_P(CompileSourceFailure, FailsWithAClearMessage) {
    const FailureCase& c = GetParam();
    CompiledSource compiled = compileSource(c.source, "art.ans", c.rows);
    EXPECT_TRUE(compiled.cells.empty());
    EXPECT_THAT(compiled.error, testing::StartsWith("art.ans: "));
    for (const std::string& part : c.message) EXPECT_THAT(compiled.error, HasSubstr(part));
}

// Offsets count bytes of the picture: "A\r\nB\r\nC\r\nD" puts D at 9.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, CompileSourceFailure,
    testing::Values(
        FailureCase{"NoSauce", {'A', 26}, 1, {"no SAUCE record"}},
        FailureCase{"HeightDiffersFromTable",
                    withSauce("A", fixtureSauce(4)),
                    3,
                    {"TInfo2) is 4, expected 3 rows"}},
        FailureCase{"WidthNot80", withSauce("A", sauceWith(1, 132, 1)), 1, {"TInfo1) must be 80"}},
        FailureCase{"NotAnAnsiFile", withSauce("A", sauceWith(1, 80, 0)), 1, {"DataType/FileType"}},
        FailureCase{"TooManyRows",
                    withSauce("A\r\nB\r\nC\r\nD", fixtureSauce(3)),
                    3,
                    {"expected 3 rows, the picture produces 4", "0x44", "byte offset 9"}},
        FailureCase{"LastRowWrapsIntoAnExtraRow",
                    withSauce(std::string(161, 'x'), fixtureSauce(2)),
                    2,
                    {"expected 2 rows, the picture produces 3", "byte offset 160"}},
        FailureCase{"Bit7",
                    withSauce("A\x1b[5mB", fixtureSauce(1)),
                    1,
                    {"bit 7", "ESC[5m at byte offset 1", "row 0, column 1", "byte offset 5"}},
        FailureCase{"UnknownSequence",
                    withSauce("AB\x1b[3z", fixtureSauce(1)),
                    1,
                    {"unsupported sequence ESC[3z at byte offset 2"}}),
    caseName<FailureCase>);

}  // namespace
}  // namespace arblex::ansc
