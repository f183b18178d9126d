// The issue as its editor keeps it: the scoring article's rules hold for every score it governs,
// the calendar is not the menu's alphabet, the groups are not named to one pattern, every label
// reads at 4.5:1, the reviews share one layout, no two articles share a stretch of art, and no
// phrase runs through the whole issue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/article_table.h"
#include "issue_reading.h"

namespace arblex {
namespace {

using namespace issue_reading;

class IssueEditingTest : public testing::Test {
  protected:
    void SetUp() override { buildArticleTable(); }
};

std::string wholeText(int article) {
    std::string text;
    for (const std::string& row : articleRows(article)) text += row + " ";
    return std::regex_replace(text, std::regex(" +"), " ");
}

bool mentions(const std::string& text, const char* word) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    return lower.find(word) != std::string::npos;
}

// Each rule is checked where the scoring article states it, and then against every score it
// governs, so neither the rule nor a score can drift alone.
TEST_F(IssueEditingTest, TheScoringArticlesRulesHoldForEveryScore) {
    const std::string rules = wholeText(0);
    const std::vector<ScoredPiece> pieces = scoredPieces();
    ASSERT_GE(pieces.size(), 40u);

    ASSERT_NE(rules.find("A rainbow scores a 1"), std::string::npos);
    ASSERT_NE(rules.find("a piece that blinks scores 10 at most"), std::string::npos);
    ASSERT_NE(rules.find("A 10 means we found nothing to cut: every piece scores 13 or more"),
              std::string::npos);
    ASSERT_NE(rules.find("16 and up is a keeper"), std::string::npos);
    ASSERT_NE(rules.find("a 19 maybe twice a year"), std::string::npos);

    int nineteens = 0;
    std::map<int, std::vector<int>> totalsOfArticle;
    for (const ScoredPiece& p : pieces) {
        std::string where = "article " + std::to_string(p.article) + " " + p.file;
        if (mentions(p.description, "rainbow")) {
            EXPECT_EQ(p.colour, 1) << where;
        }
        if (mentions(p.description, "blink")) {
            EXPECT_LE(p.total, 10) << where;
        }
        nineteens += p.total >= 19;
        totalsOfArticle[p.article].push_back(p.total);
    }
    EXPECT_LE(nineteens, 1) << "a 19 or 20 comes twice a year, not twice an issue";

    static const std::regex packScore(R"(PACK SCORE: (\d+)/10)");
    static const std::regex keepers(R"(\b(no|one|two|three|four) keepers?\b)");
    const std::map<std::string, int> number = {
        {"no", 0}, {"one", 1}, {"two", 2}, {"three", 3}, {"four", 4}};
    for (int i = firstReview; i <= lastReview; ++i) {
        const std::string text = wholeText(i);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, packScore)) << "article " << i;
        const std::vector<int>& totals = totalsOfArticle[i];
        if (std::stoi(m[1]) == 10) {
            for (int total : totals) {
                EXPECT_GE(total, 13) << "a ten with a piece to cut, article " << i;
            }
        }
        if (std::regex_search(text, m, keepers)) {
            int kept = static_cast<int>(
                std::count_if(totals.begin(), totals.end(), [](int t) { return t >= 16; }));
            EXPECT_EQ(kept, number.at(m[1])) << "article " << i << " says " << m[0];
        }
    }
}

struct Date {
    int month = 0, day = 0;
};

Date titleDate(int article) {
    static const std::regex pattern(R"( - (\d\d)/(\d\d)/93$)");
    std::smatch m;
    std::string title = articleTitle(article);
    if (!std::regex_search(title, m, pattern)) return {};
    return {std::stoi(m[1]), std::stoi(m[2])};
}

// The menu lists the releases by group name; a calendar that follows the same order would
// say the groups took turns by alphabet.
TEST_F(IssueEditingTest, ReleaseDatesDoNotFollowTheGroupNames) {
    std::vector<int> days;
    for (int i = firstReview; i <= lastReview; ++i) {
        Date date = titleDate(i);
        ASSERT_EQ(date.month, 11) << articleTitle(i);
        days.push_back(date.day);
    }
    int inOrder = 0, outOfOrder = 0;
    for (size_t a = 0; a < days.size(); ++a) {
        for (size_t b = a + 1; b < days.size(); ++b) (days[a] < days[b] ? inOrder : outOfOrder)++;
    }
    // Not one swap away from alphabetical either: a quarter of the pairs at least disagree.
    EXPECT_GE(outOfOrder * 4, inOrder + outOfOrder) << inOrder << " pairs in order";
    EXPECT_GE(inOrder * 4, inOrder + outOfOrder) << outOfOrder << " pairs reversed";
}

// A release date printed anywhere in the issue is the date in that release's menu title.
TEST_F(IssueEditingTest, EveryPrintedReleaseDateIsItsTitlesDate) {
    static const std::regex printed(R"(\b11[/.](\d\d)[/.]93\b)");
    std::set<int> titleDays;
    for (int i = firstReview; i <= lastReview; ++i) titleDays.insert(titleDate(i).day);
    for (int i = 0; i < articleCount; ++i) {
        const std::string text = wholeText(i);
        for (std::sregex_iterator it(text.begin(), text.end(), printed), end; it != end; ++it) {
            int day = std::stoi((*it)[1]);
            if (i >= firstReview && i <= lastReview) {
                EXPECT_EQ(day, titleDate(i).day) << "article " << i << ": " << (*it)[0];
            } else {
                EXPECT_TRUE(titleDays.count(day)) << "article " << i << ": " << (*it)[0];
            }
        }
    }
}

// Every letter and digit on every screen is a label someone must read: 4.5:1 at least. (The
// menu's unselected titles, dark grey by design, are drawn by the menu, not stored here.)
TEST_F(IssueEditingTest, EveryLetterAndDigitReadsAtFourAndAHalfToOne) {
    for (const auto& [name, cells, size] : allPictures()) {
        for (int i = 0; i + 1 < size; i += 2) {
            uint8_t character = cells[i], attribute = cells[i + 1];
            if (character >= 0x80 || !std::isalnum(character)) continue;
            EXPECT_GE(contrast(attribute), 4.5)
                << name << " row " << i / bytesPerRow << " column " << (i % bytesPerRow) / 2 << " '"
                << static_cast<char>(character) << "' attribute " << std::hex << int(attribute);
        }
    }
}

struct InfoLine {
    int row = -1, files = 0, kilobytes = 0;
    std::string archive;
};

InfoLine infoLine(const std::vector<std::string>& rows) {
    static const std::regex pattern(
        R"(^  [A-Z0-9 .#]+  \xFA  (\d+) files, (\d+)k zipped, ([A-Z0-9_-]+\.ZIP) *$)");
    for (size_t r = 0; r < rows.size(); ++r) {
        std::smatch m;
        if (std::regex_match(rows[r], m, pattern))
            return {static_cast<int>(r), std::stoi(m[1]), std::stoi(m[2]), m[3]};
    }
    return {};
}

const char* const reviewers[] = {"Nullstep", "Marrow", "Sable Joe"};

// The group a release title names: the title before its date, less the release's number and
// the word for a release ("Pack", "Vol.") in front of it.
std::string groupName(const std::string& title) {
    static const std::regex number(R"( (#\d+|\d+)$)");
    static const std::regex releaseWord(R"( (Pack|Pak|Vol\.|Volume|Issue)$)");
    std::string name = title.substr(0, title.find(" - "));
    name = std::regex_replace(name, number, "");
    return std::regex_replace(name, releaseWord, "");
}

// A 1993 scene named itself in acronyms, odd capitals, numbers and made-up words; nine groups
// called "Adjective Noun" read as one writer's invention. Each name is checked against the
// review's own info line, so the title and the article agree on who the group is.
TEST_F(IssueEditingTest, FewGroupsAreNamedTwoCapitalisedWords) {
    static const std::regex twoPlainWords("[A-Z][a-z]+ [A-Z][a-z]+");
    std::vector<std::string> plain;
    std::set<std::string> names;
    for (int i = firstReview; i <= lastReview; ++i) {
        const std::string name = groupName(articleTitle(i));
        names.insert(name);
        std::string upper = name;
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        const std::vector<std::string> rows = articleRows(i);
        InfoLine info = infoLine(rows);
        ASSERT_GE(info.row, 0) << "article " << i;
        EXPECT_EQ(rows[info.row].rfind("  " + upper + " ", 0), 0u)
            << "article " << i << " names " << name << " in its title: " << rows[info.row];
        if (std::regex_match(name, twoPlainWords)) plain.push_back(name);
    }
    EXPECT_EQ(names.size(), 9u);
    std::string list;
    for (const std::string& name : plain) list += " '" + name + "'";
    EXPECT_LE(plain.size(), 3u) << list;
}

// One layout for every review: the header credit and the reviewer on one row, then the info
// line in one form (its figures the scoreboard's), prose from column 2, each description
// indented to column 4 under its score line, and one blank row between any two blocks.
TEST_F(IssueEditingTest, EveryReviewKeepsTheOneLayout) {
    std::string scoreboard;
    for (const std::string& row : articleRows(1)) scoreboard += row;
    for (int i = firstReview; i <= lastReview; ++i) {
        const std::vector<std::string> rows = articleRows(i);
        const std::string& footer = rows.back();
        std::string reviewer;
        for (const char* name : reviewers) {
            if (footer.find(name) != std::string::npos) reviewer = name;
        }
        ASSERT_FALSE(reviewer.empty()) << "article " << i;

        int headerRow = -1;
        for (size_t r = 0; r < rows.size(); ++r) {
            if (rows[r].find("header: ") != std::string::npos) headerRow = static_cast<int>(r);
        }
        ASSERT_GE(headerRow, 0) << "article " << i;
        EXPECT_NE(rows[headerRow].find("review: " + reviewer), std::string::npos)
            << "article " << i << ": " << rows[headerRow];

        InfoLine info = infoLine(rows);
        ASSERT_GT(info.row, headerRow) << "article " << i << " has no info line";
        for (int r = headerRow + 1; r < info.row; ++r) {
            EXPECT_TRUE(std::none_of(rows[r].begin(), rows[r].end(),
                                     [](char ch) { return std::isalnum(ch & 0x7F) && ch > 0; }))
                << "article " << i << " row " << r << " is neither art nor blank";
        }
        std::ostringstream entry;
        entry << "  " << info.archive
              << std::string(14 - info.archive.size() - (info.kilobytes >= 100), ' ')
              << info.kilobytes << "k";
        EXPECT_NE(scoreboard.find(entry.str()), std::string::npos)
            << "scoreboard lacks \"" << entry.str() << "\"";

        bool describing = false, blankBefore = false;
        for (int r = info.row + 1; r < static_cast<int>(rows.size()) - 1; ++r) {
            const std::string& row = rows[r];
            const std::string where = "article " + std::to_string(i) + " row " + std::to_string(r);
            if (blankRow(row)) {
                EXPECT_FALSE(blankBefore) << where << ": two blank rows";
                blankBefore = true;
                describing = false;
                continue;
            }
            if (std::regex_match(row, scoreLinePattern())) {
                EXPECT_TRUE(blankBefore) << where << ": a score line without a blank row above";
                describing = true;
            } else {
                const size_t start = row.find_first_not_of(' ');
                const unsigned char first = static_cast<unsigned char>(row[start]);
                if (std::isalnum(first) || first == '"') {
                    EXPECT_EQ(start, describing ? 4u : 2u) << where << ": " << row;
                }
            }
            blankBefore = false;
        }
    }
}

// Art is a cell that is not text: a drawing character, or a blank on a coloured ground.
bool artCell(const uint8_t* cell) {
    return cell[0] >= 0x80 || (cell[0] == 32 && cell[1] >= 0x10);
}

// Eight art cells in a row, as one number, unless all eight are the same cell (a fill or a
// rule, which any two pictures may share).
constexpr int shingle = 8;
bool shingleAt(const uint8_t* row, int column, uint64_t& key) {
    key = 1469598103934665603ull;
    bool varied = false;
    for (int k = 0; k < shingle; ++k) {
        const uint8_t* cell = row + (column + k) * 2;
        if (!artCell(cell)) return false;
        varied |= cell[0] != row[column * 2] || cell[1] != row[column * 2 + 1];
        key = (key ^ (cell[0] | cell[1] << 8)) * 1099511628211ull;
    }
    return varied;
}

// No article's art is another's moved over: under any one shift, the two never agree on 300
// or more art cells in runs of eight or longer.
TEST_F(IssueEditingTest, NoTwoArticlesShareAStretchOfArt) {
    struct Spot {
        int article, row, column;
    };
    std::unordered_map<uint64_t, std::vector<Spot>> spots;
    for (int i = 0; i < articleCount; ++i) {
        for (int r = 0; r < articleRowCount(i); ++r) {
            const uint8_t* row = articleRowCells(i, r);
            for (int c = 0; c + shingle <= 80; ++c) {
                uint64_t key;
                if (shingleAt(row, c, key)) spots[key].push_back({i, r, c});
            }
        }
    }
    // For each pair of articles and each shift between them, the cells that agree.
    std::map<std::tuple<int, int, int, int>, std::set<std::pair<int, int>>> shared;
    for (const auto& [key, list] : spots) {
        if (list.size() > 64) continue;  // a pattern this common is texture, not a drawing
        for (const Spot& a : list) {
            for (const Spot& b : list) {
                if (b.article <= a.article) continue;
                auto& cells = shared[{a.article, b.article, b.row - a.row, b.column - a.column}];
                for (int k = 0; k < shingle; ++k) cells.insert({a.row, a.column + k});
            }
        }
    }
    for (const auto& [where, cells] : shared) {
        const auto& [a, b, rows, columns] = where;
        EXPECT_LT(cells.size(), 300u)
            << "articles " << a << " and " << b << " share " << cells.size()
            << " art cells, shifted " << rows << " rows and " << columns << " columns";
    }
}

// A file name such as FILE_ID.DIZ is one word.
bool wordCharacter(const std::string& text, size_t k) {
    auto alnum = [&](size_t at) {
        return at < text.size() && std::isalnum(static_cast<unsigned char>(text[at]));
    };
    if (alnum(k) || text[k] == '\'') return true;
    return (text[k] == '_' || text[k] == '.' || text[k] == '-') && k > 0 && alnum(k - 1) &&
           alnum(k + 1);
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    const std::string padded = text + " ";
    for (size_t k = 0; k < padded.size(); ++k) {
        if (wordCharacter(padded, k)) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(padded[k])));
        } else if (!word.empty()) {
            out.push_back(word);
            word.clear();
        }
    }
    return out;
}

// The rows an article writes, without the lines every review repeats by design: score lines,
// the pack score, sign-offs and footers, header credits and info lines.
std::string writing(int article) {
    static const std::regex fixed(R"(PACK SCORE|ARBLEX 11/93|header: |Keep your modem warm!|)"
                                  R"(Argue with me on|That is the lot\.| files, \d+k zipped, )");
    std::string text;
    for (const std::string& row : articleRows(article)) {
        if (std::regex_match(row, scoreLinePattern()) || std::regex_search(row, fixed)) {
            text += " | ";
            continue;
        }
        text += row + " ";
    }
    return text;
}

std::string joined(const std::vector<std::string>& list, size_t from, size_t count) {
    std::string out;
    for (size_t k = from; k < from + count; ++k) out += (out.empty() ? "" : " ") + list[k];
    return out;
}

// A turn of phrase used in three articles has become a habit of the magazine. Names that the
// menu titles carry (a group and its release) may recur.
TEST_F(IssueEditingTest, NoPhraseOfFourWordsInMoreThanTwoArticles) {
    std::string titles;
    for (int i = 0; i < articleCount; ++i)
        titles += " " + joined(words(articleTitle(i)), 0, words(articleTitle(i)).size()) + " ";
    std::map<std::string, std::set<int>> articlesOf;
    for (int i = 0; i < articleCount; ++i) {
        std::string text = writing(i);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find(" | ", start);
            if (end == std::string::npos) end = text.size();
            std::vector<std::string> list = words(text.substr(start, end - start));
            for (size_t k = 0; k + 4 <= list.size(); ++k) articlesOf[joined(list, k, 4)].insert(i);
            start = end + 3;
        }
    }
    for (const auto& [phrase, articles] : articlesOf) {
        if (titles.find(" " + phrase + " ") != std::string::npos) continue;
        std::string list;
        for (int a : articles) list += " " + std::to_string(a);
        EXPECT_LE(articles.size(), 2u) << "\"" << phrase << "\" in articles" << list;
    }
}

}  // namespace
}  // namespace arblex
