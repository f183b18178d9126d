// The issue's text agrees with itself: score lines add up, one prefix per artist, pack scores
// carry the right word and match the scoreboard, and every letter stands out from its cell, by
// more where there is prose to read.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "content/article_table.h"
#include "content/storage_blocks.h"
#include "issue_reading.h"

namespace arblex {
namespace {

using namespace issue_reading;

class IssueTextTest : public testing::Test {
  protected:
    void SetUp() override { buildArticleTable(); }
};

TEST_F(IssueTextTest, ScoreLinesAddUpAndEachPrefixIsOneArtist) {
    std::map<std::string, std::string> artistOfPrefix, prefixOfArtist, lineOfFile;
    int pieces = 0;
    for (int i = 0; i < articleCount; ++i) {
        std::vector<std::string> rows = articleRows(i);
        for (size_t r = 0; r < rows.size(); ++r) {
            const std::string& row = rows[r];
            std::string where = "article " + std::to_string(i) + " row " + std::to_string(r);
            std::smatch m;
            if (!std::regex_match(row, m, scoreLinePattern())) {
                // Anything that looks like a piece's score must be in the one form.
                EXPECT_FALSE(row.find(".ANS") != std::string::npos &&
                             row.find("/20") != std::string::npos)
                    << where << ": " << row;
                continue;
            }
            ++pieces;
            int sum = std::stoi(m[4]) + std::stoi(m[5]) + std::stoi(m[6]) + std::stoi(m[7]);
            EXPECT_EQ(sum, std::stoi(m[8])) << where << ": " << row;
            std::string file = m[1], artist = m[3];
            auto [seen, fresh] = lineOfFile.emplace(file, row);
            EXPECT_TRUE(fresh || seen->second == row) << file << " is scored twice differently";
            size_t dash = file.find('-');
            if (dash == std::string::npos) continue;  // the scoring article's example
            std::string prefix = file.substr(0, dash);
            auto [a, newPrefix] = artistOfPrefix.emplace(prefix, artist);
            EXPECT_EQ(a->second, artist) << "prefix " << prefix << " at " << where;
            auto [p, newArtist] = prefixOfArtist.emplace(artist, prefix);
            EXPECT_EQ(p->second, prefix) << "artist " << artist << " at " << where;
        }
    }
    EXPECT_GE(pieces, 40);
}

std::string wordFor(int score) {
    if (score >= 9) return "ESSENTIAL";
    if (score >= 7) return "WORTH THE DOWNLOAD";
    if (score >= 5) return "MIXED BAG";
    if (score >= 3) return "WEAK";
    return "SKIP IT";
}

struct PackScore {
    int score = -1;
    std::string word;
};

PackScore packScore(const std::vector<std::string>& rows) {
    static const std::regex pattern(R"(PACK SCORE: (\d+)/10 - ([A-Z]+( [A-Z]+)*))");
    for (const std::string& row : rows) {
        std::smatch m;
        if (std::regex_search(row, m, pattern)) return {std::stoi(m[1]), m[2]};
    }
    return {};
}

// Every release review names its archive and ends with a pack score whose word fits the scale;
// the scoreboard carries the same score next to that archive, and the best-release page
// repeats the score of the review it points to.
TEST_F(IssueTextTest, PackScoresMatchTheScaleTheScoreboardAndTheBestRelease) {
    std::vector<std::string> info = articleRows(1);
    std::vector<std::string> best = articleRows(12);
    std::string bestText;
    for (const std::string& row : best) bestText += row;
    static const std::regex archivePattern(R"([A-Z0-9_-]+\.ZIP)");
    int pointedTo = 0;
    for (int i = 2; i <= 10; ++i) {
        std::vector<std::string> rows = articleRows(i);
        PackScore pack = packScore(rows);
        ASSERT_GE(pack.score, 0) << "article " << i;
        EXPECT_EQ(pack.word, wordFor(pack.score)) << "article " << i;
        std::string archive;
        for (const std::string& row : rows) {
            std::smatch m;
            if (std::regex_search(row, m, archivePattern)) {
                archive = m[0];
                break;
            }
        }
        ASSERT_FALSE(archive.empty()) << "article " << i;
        std::string entry = std::to_string(pack.score) + "/10  " + archive + " ";
        bool listed = false;
        for (const std::string& row : info) listed |= row.find(entry) != std::string::npos;
        EXPECT_TRUE(listed) << "scoreboard lacks \"" << entry << "\"";
        if (bestText.find(articleTitle(i)) != std::string::npos) {
            ++pointedTo;
            EXPECT_EQ(packScore(best).score, pack.score) << articleTitle(i);
        }
    }
    EXPECT_EQ(pointedTo, 1);
}

TEST(ContrastRatio, KnownPairs) {
    EXPECT_NEAR(contrast(0x08), 2.8, 0.05);   // dark grey on black, the dimmest that passes
    EXPECT_NEAR(contrast(0x01), 1.6, 0.05);   // dark blue on black
    EXPECT_NEAR(contrast(0x19), 2.6, 0.05);   // light blue on blue
    EXPECT_NEAR(contrast(0x0F), 21.0, 0.05);  // white on black
    EXPECT_DOUBLE_EQ(contrast(0x77), 1.0);
}

// No letter or digit stands out from its background by less than 2.5:1, anywhere.
TEST_F(IssueTextTest, EveryLetterAndDigitIsLegible) {
    for (int b = 0; b < storageBlockCount; ++b) {
        const StorageBlock& block = storageBlocks[b];
        for (int i = 0; i + 1 < block.size; i += 2) {
            uint8_t character = block.bytes[i], attribute = block.bytes[i + 1];
            if (character >= 0x80 || !std::isalnum(character)) continue;
            EXPECT_GE(contrast(attribute), 2.5)
                << "block " << b + 1 << " offset " << i << " '" << static_cast<char>(character)
                << "' attribute " << std::hex << int(attribute);
        }
    }
}

// Every review ends the same way, so a reader in a hurry knows where to look: the verdict, a
// blank row, the pack score, a blank row, the sign-off, a blank row, and the footer as the
// last row, signed by the reviewer who signs off.
TEST_F(IssueTextTest, EveryReviewEndsTheSameWay) {
    for (int i = 2; i <= 10; ++i) {
        std::vector<std::string> rows = articleRows(i);
        const int last = static_cast<int>(rows.size()) - 1;
        const int score = last - 4;
        ASSERT_GE(score, 2);
        EXPECT_NE(rows[score].find("PACK SCORE: "), std::string::npos) << "article " << i;
        for (int blank : {score - 1, score + 1, score + 3}) {
            EXPECT_TRUE(blankRow(rows[blank])) << "article " << i << " row " << blank;
        }
        int verdict = score - 2;
        ASSERT_FALSE(blankRow(rows[verdict])) << "article " << i << " has no verdict";
        while (verdict > 0 && !blankRow(rows[verdict - 1])) --verdict;
        const size_t start = rows[verdict].find_first_not_of(' ');
        EXPECT_EQ(rows[verdict].compare(start, 8, "Verdict:"), 0)
            << "article " << i << " row " << verdict << ": " << rows[verdict];
        std::string signOff = rows[score + 2], footer = rows[last];
        EXPECT_NE(footer.find("ARBLEX 11/93"), std::string::npos) << "article " << i;
        bool signedBy = false;
        for (const char* reviewer : {"Nullstep", "Marrow", "Sable Joe"}) {
            if (footer.find(reviewer) != std::string::npos) {
                signedBy = signOff.find(reviewer) != std::string::npos;
            }
        }
        EXPECT_TRUE(signedBy) << "article " << i << ": " << signOff << " / " << footer;
    }
}

// Headers are credited in one form, "header: NAME", once in every article, and prose keeps a
// right margin: nothing to read in the last two columns.
TEST_F(IssueTextTest, OneHeaderCreditPerArticleAndARightMargin) {
    static const std::regex credit(R"(header: (Ragweed|Tin Halo)\b)");
    for (int i = 0; i < articleCount; ++i) {
        int credits = 0;
        std::vector<std::string> rows = articleRows(i);
        for (size_t r = 0; r < rows.size(); ++r) {
            const std::string& row = rows[r];
            credits += std::regex_search(row, credit);
            EXPECT_EQ(row.find("art:"), std::string::npos) << "article " << i << " row " << r;
            int letters = 0;
            for (char c : row) letters += std::isalpha(static_cast<unsigned char>(c)) != 0;
            if (letters < 20) continue;
            for (int c = 78; c < 80; ++c) {
                EXPECT_FALSE(std::isalnum(static_cast<unsigned char>(row[c])))
                    << "article " << i << " row " << r << " column " << c << ": " << row;
            }
        }
        EXPECT_EQ(credits, 1) << "article " << i;
    }
}

// A row with 20 letters or more is prose to be read, not a label: every letter and digit on it
// stands out by 3:1 at least. Dark grey on black (2.8:1) is for decoration and short labels.
TEST_F(IssueTextTest, ProseRowsReadAtThreeToOne) {
    for (const auto& [name, cells, size] : allPictures()) {
        for (int offset = 0; offset < size; offset += bytesPerRow) {
            int letters = 0;
            for (int c = 0; c < bytesPerRow; c += 2)
                letters += std::isalpha(cells[offset + c]) != 0;
            if (letters < 20) continue;
            for (int c = 0; c < bytesPerRow; c += 2) {
                uint8_t character = cells[offset + c], attribute = cells[offset + c + 1];
                if (character >= 0x80 || !std::isalnum(character)) continue;
                EXPECT_GE(contrast(attribute), 3.0)
                    << name << " row " << offset / bytesPerRow << " column " << c / 2 << " '"
                    << static_cast<char>(character) << "' attribute " << std::hex << int(attribute);
            }
        }
    }
}

}  // namespace
}  // namespace arblex
