/*
 * Feeds parseIssueList a complete valid list, held as a vector of lines, and checks the entries it
 * returns or the error text it gives. validLines() is the baseline, the other tests swap a single
 * line in it, and join() turns the result into the text to parse. A good list leaves `error`
 * empty; a bad one is recognised by a fragment of its message.
 */
#include "issue_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include <vector>
#include "fixture.h"

namespace arblex::ansc {
namespace {

// The issue's own grouping: 64000, 48000, 47520 and 30880 bytes.
std::vector<std::string> validLines() {
    // Rows times 160 bytes give the block sizes: 75 + 82 + 100 + 63 + 80 = 400 rows fill block 1
    // with 64000 bytes. Block 4 also holds the two screens: 118 + 25 + 25 + 25 = 193 rows, 30880
    // bytes.
    const int rows[] = {75, 82, 100, 63, 80, 99, 84, 117, 108, 123, 66, 118, 25};
    const int blocks[] = {1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4};
    // The comment and the blank line shift what follows: entry i sits at index i + 2, menu at 15
    // and exit at 16. The error cases depend on these positions.
    std::vector<std::string> lines = {"# entry block rows file title", ""};
    for (int i = 0; i < 13; ++i) {
        lines.push_back(std::to_string(i) + "  " + std::to_string(blocks[i]) + "  " +
                        std::to_string(rows[i]) + "  a" + std::to_string(i) + ".ans  Title " +
                        std::to_string(i));
    }
    lines.push_back("menu 4 25 menu.ans");
    lines.push_back("exit 4 25 exit.ans");
    return lines;
}

std::string join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(IssueList, ReadsEntriesInStorageOrder) {
    IssueList list = parseIssueList(join(validLines()), "titles.txt");
    ASSERT_EQ(list.error, "");
    ASSERT_EQ(list.entries.size(), 15u);
    EXPECT_EQ(list.entries[9].title, "Title 9");
    EXPECT_EQ(list.entries[9].rows, 123);
    EXPECT_EQ(list.entries[9].block, 3);
    EXPECT_EQ(list.entries[9].file, "a9.ans");
    EXPECT_EQ(list.entries[13].name, "menu");
    EXPECT_EQ(list.entries[14].title, "");
}

TEST(IssueList, TitleIsTheRestOfTheLineUpTo31Characters) {
    std::vector<std::string> lines = validLines();
    // The title has exactly 31 characters, the longest accepted. Spaces around it are dropped,
    // those inside it are kept.
    lines[11] = "9 3 123 a9.ans   Quartz Foundry Pak 4 - 11/24/93  ";
    IssueList list = parseIssueList(join(lines), "titles.txt");
    ASSERT_EQ(list.error, "");
    EXPECT_EQ(list.entries[9].title, "Quartz Foundry Pak 4 - 11/24/93");
}

struct ListError {
    const char* name;
    size_t line;  // index into validLines(), replaced by `text`
    std::string text;
    std::string message;
};

class IssueListError : public testing::TestWithParam<ListError> {};

// One line is replaced and none is added or removed, so index 3 is reported as titles.txt:4.
TEST_P(IssueListError, NamesTheLineAndTheFault) {
    const ListError& c = GetParam();
    std::vector<std::string> lines = validLines();
    lines[c.line] = c.text;
    IssueList list = parseIssueList(join(lines), "titles.txt");
    EXPECT_THAT(list.error, testing::HasSubstr(c.message));
}

// BlockOverflows moves entry 5 into block 1, which stays in storage order but makes 400 + 99 = 499
// rows, or 79840 bytes.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, IssueListError,
    testing::Values(
        ListError{"OutOfOrder", 3, "2 1 82 a1.ans Title",
                  "titles.txt:4: expected entry 1, found 2"},
        ListError{"MissingField", 3, "1 1 82", "titles.txt:4: expected: entry block rows file"},
        ListError{"TitleTooLong", 3, "1 1 82 a.ans " + std::string(32, 'T'), "1 to 31 characters"},
        ListError{"NoTitle", 3, "1 1 82 a.ans", "1 to 31 characters"},
        ListError{"ScreenWithTitle", 15, "menu 4 25 menu.ans Menu",
                  "titles.txt:16: a screen has no title"},
        ListError{"ScreenNot25Rows", 16, "exit 4 26 exit.ans", "exactly 25 rows"},
        ListError{"ArticleShorterThanAScreen", 14, "12 4 24 a.ans Title", "rows must be 25 to 400"},
        ListError{"BlockOutOfRange", 2, "0 5 75 a.ans Title", "block must be 1 to 4"},
        ListError{"BlockOverflows", 7, "5 1 99 a.ans Title",
                  "block 1 holds 79840 bytes, more than 64000"},
        ListError{"BlocksOutOfOrder", 11, "9 2 123 a.ans Title",
                  "blocks must follow storage order"},
        ListError{"MissingScreen", 16, "# no exit", "expected 13 articles, menu and exit"}),
    caseName<ListError>);

}  // namespace
}  // namespace arblex::ansc
