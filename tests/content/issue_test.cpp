// The compiled issue against its fixed facts: sizes, titles, blocks, offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "ans_writer.h"
#include "content/article_table.h"
#include "content/storage_blocks.h"
#include "source_compiler.h"

namespace arblex {
namespace {

// Checks the built article table, the storage blocks and the menu and exit screens against literal
// values, then against the picture sources. The fixture builds the table before each test, and the
// tests follow a location (block number and offset) through articleData to the stored cells. The
// last two tests compile pictures with ansc, once from the source files and once from text written
// out of the stored cells, and compare the result byte for byte. Sizes are in bytes at 160 to a
// row, so 12000 is 75 rows.
constexpr uint16_t expectedSizes[articleCount] = {12000, 13120, 16000, 10080, 12800, 15840, 13440,
                                                  18720, 17280, 19680, 10560, 18880, 4000};

// Titles are fixed-width fields, so the length is passed explicitly and trailing spaces stay in
// the result.
std::string title(int index) {
    return std::string(reinterpret_cast<const char*>(articleTable.title[index]), titleLength);
}

// Brings an expected title to the stored width: the 27 characters of "How we actually score ansis"
// gain four spaces to reach 31. Text longer than that would be cut.
std::string padded(std::string text) {
    text.resize(titleLength, ' ');
    return text;
}

class IssueTest : public testing::Test {
  protected:
    void SetUp() override { buildArticleTable(); }
};

TEST_F(IssueTest, SizesAreWholeRowsOfAtLeastOneScreen) {
    int total = 0;
    for (int i = 0; i < articleCount; ++i) {
        EXPECT_EQ(articleTable.size[i], expectedSizes[i]) << i;
        EXPECT_EQ(articleTable.size[i] % 160, 0) << i;
        EXPECT_GE(articleTable.size[i], 4000) << i;
        total += articleTable.size[i];
    }
    EXPECT_EQ(total, 182400);
    EXPECT_EQ(articleEntry(12).size, 4000);
}

// 13 titles of 31 bytes make 403, with no terminator between them; each byte must be printable
// ASCII.
TEST_F(IssueTest, TitlesLieBackToBackIn403Bytes) {
    static_assert(sizeof articleTable.title == 403);
    const uint8_t* block = &articleTable.title[0][0];
    for (int i = 0; i < articleCount; ++i) {
        EXPECT_EQ(articleEntry(i).title, block + i * titleLength);
        for (int c = 0; c < titleLength; ++c) {
            EXPECT_TRUE(block[i * titleLength + c] >= 0x20 && block[i * titleLength + c] < 0x7F)
                << "title " << i << " byte " << c;
        }
    }
    static_assert(offsetof(ArticleTable, size) == 404);  // 403 title bytes, then alignment
    EXPECT_EQ(title(0), padded("How we actually score ansis"));
    EXPECT_EQ(title(1), padded("Information about ARBLEX"));
    EXPECT_EQ(title(11), padded("This Months #1 Ansi Pick"));
    EXPECT_EQ(title(12), padded("This Months BEST Art Release"));
}

TEST_F(IssueTest, ReleaseTitlesAreAlphabeticalNovemberDatesOneFillingAll31) {
    int full = 0;
    for (int i = 2; i <= 10; ++i) {
        // Article 1 is not a release, so comparison starts with the pair 2 and 3. Checking
        // neighbours is enough to prove the whole run is in order.
        if (i > 2) {
            EXPECT_LT(title(i - 1), title(i));
        }
        EXPECT_NE(title(i).find(" - 11/"), std::string::npos) << title(i);
        EXPECT_NE(title(i).find("/93"), std::string::npos) << title(i);
        // A last byte other than a space means the title uses its full width.
        full += title(i)[titleLength - 1] != ' ';
    }
    EXPECT_EQ(full, 1);
}

TEST_F(IssueTest, LocationsFollowTheBlockGrouping) {
    // Block numbers count from 1, and an offset is the sum of the sizes before it in the same
    // block: article 2 starts at 12000 + 13120 = 25120. Article 5 opens block 2 because the first
    // five already fill 64000 bytes.
    const ArticleLocation expected[articleCount] = {
        {1, 0},     {1, 12000}, {1, 25120}, {1, 41120}, {1, 51200}, {2, 0},    {2, 15840},
        {2, 29280}, {3, 0},     {3, 17280}, {3, 36960}, {4, 0},     {4, 18880}};
    for (int i = 0; i < articleCount; ++i) {
        EXPECT_EQ(articleTable.location[i].block, expected[i].block) << i;
        EXPECT_EQ(articleTable.location[i].offset, expected[i].offset) << i;
    }
    EXPECT_EQ(menuScreenLocation.block, 4);
    EXPECT_EQ(menuScreenLocation.offset, 22880);
    EXPECT_EQ(exitScreenLocation.block, 4);
    EXPECT_EQ(exitScreenLocation.offset, 26880);
}

TEST_F(IssueTest, BlocksHoldTheirArticlesWithoutCrossing) {
    const uint16_t blockSizes[storageBlockCount] = {64000, 48000, 47520, 30880};
    for (int b = 0; b < storageBlockCount; ++b) EXPECT_EQ(storageBlocks[b].size, blockSizes[b]);
    for (int i = 0; i < articleCount; ++i) {
        const ArticleLocation& location = articleTable.location[i];
        // The end may equal the block size, as for article 4: 51200 + 12800 = 64000.
        EXPECT_LE(location.offset + articleTable.size[i], storageBlocks[location.block - 1].size);
    }
    // Block 0 names no block and must give null; block 2 maps to array index 1.
    EXPECT_EQ(articleData(ArticleLocation{0, 0}), nullptr);
    EXPECT_EQ(articleData(ArticleLocation{2, 100}), storageBlocks[1].bytes + 100);
}

TEST_F(IssueTest, NoAttributeSetsBit7) {
    for (int b = 0; b < storageBlockCount; ++b) {
        // Cells are character then attribute, so attributes sit at the odd offsets. In VGA text
        // mode bit 7 can mean blinking.
        for (int i = 1; i < storageBlocks[b].size; i += 2) {
            ASSERT_EQ(storageBlocks[b].bytes[i] & 0x80, 0) << "block " << b + 1 << " byte " << i;
        }
    }
}

// Binary mode keeps every byte as stored. A file that cannot be opened yields an empty vector, not
// an error here.
std::vector<uint8_t> readSource(const std::string& name) {
    std::ifstream in(std::string(ARBLEX_ISSUE_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The packed rows are the sources' rows, each at its location.
TEST_F(IssueTest, EveryPictureLiesAtItsLocation) {
    char name[32];
    for (int i = 0; i < articleCount; ++i) {
        std::snprintf(name, sizeof name, "article-%02d.ans", i);
        ansc::CompiledSource compiled =
            ansc::compileSource(readSource(name), name, articleTable.size[i] / 160);
        // Stops the test on a compile error, before memcmp reads the compiled cells.
        ASSERT_EQ(compiled.error, "");
        EXPECT_EQ(std::memcmp(articleData(articleTable.location[i]), compiled.cells.data(),
                              articleTable.size[i]),
                  0)
            << name;
    }
    // These two screens have no entry in the article table, so their size is given here: 25 rows
    // of 160 bytes, 4000 in all.
    for (auto [file, location] :
         {std::pair{"menu.ans", menuScreenLocation}, std::pair{"exit.ans", exitScreenLocation}}) {
        ansc::CompiledSource compiled = ansc::compileSource(readSource(file), file, 25);
        ASSERT_EQ(compiled.error, "");
        EXPECT_EQ(std::memcmp(articleData(location), compiled.cells.data(), 4000), 0) << file;
    }
}

// What the proofreading tool writes out compiles back to the same rows.
TEST_F(IssueTest, WrittenBackPicturesCompileToTheSameCells) {
    for (int i = 0; i < articleCount; ++i) {
        std::span<const uint8_t> cells{articleData(articleTable.location[i]), articleTable.size[i]};
        std::string written = ansc::writeAnsPicture(cells, "article");
        // The span only views the text, so written has to outlive this call.
        ansc::CompiledSource compiled =
            ansc::compileSource({reinterpret_cast<const uint8_t*>(written.data()), written.size()},
                                "written", articleTable.size[i] / 160);
        ASSERT_EQ(compiled.error, "");
        EXPECT_TRUE(std::equal(cells.begin(), cells.end(), compiled.cells.begin())) << i;
    }
}

}  // namespace
}  // namespace arblex
