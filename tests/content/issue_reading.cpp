/*
 * Turns article cells into text rows and scored pieces, and attributes into contrast ratios, for
 * the tests to check. Cells alternate character and attribute bytes, 160 bytes to a row. The row
 * readers take an article's location and size from articleTable, which the test fixture fills with
 * buildArticleTable before each test. Cell pointers handed out here point into the article data
 * and own nothing.
 */
#include "issue_reading.h"

#include <algorithm>
#include <cmath>

#include "content/article_table.h"
#include "content/storage_blocks.h"

namespace arblex::issue_reading {

// size has to be a multiple of 160, because a started row is read in full: 4000 bytes give 25 rows
// of 80 characters.
std::vector<std::string> textRows(const uint8_t* cells, int size) {
    std::vector<std::string> rows;
    for (int offset = 0; offset < size; offset += bytesPerRow) {
        std::string row;
        for (int c = 0; c < bytesPerRow; c += 2) row += static_cast<char>(cells[offset + c]);
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> articleRows(int index) {
    return textRows(articleData(articleTable.location[index]), articleTable.size[index]);
}

const uint8_t* articleRowCells(int index, int row) {
    return articleData(articleTable.location[index]) + row * bytesPerRow;
}

int articleRowCount(int index) {
    return articleTable.size[index] / bytesPerRow;
}

// The title field has a fixed length and is padded with spaces. For one of spaces only the search
// gives npos, and npos + 1 wraps to 0, so the result is empty.
std::string articleTitle(int index) {
    std::string text(reinterpret_cast<const char*>(articleTable.title[index]), titleLength);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

bool blankRow(const std::string& row) {
    return row.find_first_not_of(' ') == std::string::npos;
}

const std::regex& scoreLinePattern() {
    static const std::regex pattern(
        R"(^  (\S+)\.ANS +(.+?)  by (.+?) +S([1-5]) C([1-5]) L([1-5]) O([1-5]) +(\d{1,2})/20 *$)");
    return pattern;
}

std::vector<ScoredPiece> scoredPieces() {
    std::vector<ScoredPiece> pieces;
    for (int i = 0; i < articleCount; ++i) {
        std::vector<std::string> rows = articleRows(i);
        for (size_t r = 0; r < rows.size(); ++r) {
            // The match points into rows[r], so the row must stay alive and unchanged until the
            // groups are copied into the piece.
            std::smatch m;
            if (!std::regex_match(rows[r], m, scoreLinePattern())) continue;
            ScoredPiece piece{i,
                              static_cast<int>(r),
                              m[1],
                              m[2],
                              m[3],
                              std::stoi(m[4]),
                              std::stoi(m[5]),
                              std::stoi(m[6]),
                              std::stoi(m[7]),
                              std::stoi(m[8]),
                              {}};
            // The rows read here are still visited by the outer loop, so a score line directly
            // under another joins its description and also becomes a piece itself.
            for (size_t d = r + 1; d < rows.size() && !blankRow(rows[d]); ++d) {
                piece.description += rows[d].substr(0, rows[d].find_last_not_of(' ') + 1) + " ";
            }
            pieces.push_back(piece);
        }
    }
    return pieces;
}

namespace {

// The sixteen text colours as the default palette sets them (6-bit DAC values).
constexpr int palette[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

// Undoes the sRGB curve for each channel before weighting. Level 21 is 21/63 = 0.333, which
// becomes about 0.091; the weights add up to 1, so dark grey has that luminance too.
double luminance(int colour) {
    auto channel = [](int level) {
        double v = level / 63.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const int* c = palette[colour];
    return 0.2126 * channel(c[0]) + 0.7152 * channel(c[1]) + 0.0722 * channel(c[2]);
}

}  // namespace

// The background takes three bits, so bit 7 does not change the result. For 0x08 it is (0.091 +
// 0.05) / (0 + 0.05), about 2.8; putting the lighter colour on top keeps the ratio at 1 or more.
double contrast(uint8_t attribute) {
    double a = luminance(attribute & 0x0F), b = luminance((attribute >> 4) & 0x07);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::vector<Picture> allPictures() {
    std::vector<Picture> pictures;
    for (int i = 0; i < articleCount; ++i) {
        pictures.push_back({"article " + std::to_string(i), articleData(articleTable.location[i]),
                            articleTable.size[i]});
    }
    pictures.push_back({"menu", articleData(menuScreenLocation), 4000});
    pictures.push_back({"exit", articleData(exitScreenLocation), 4000});
    return pictures;
}

}  // namespace arblex::issue_reading
