// Reading the compiled issue the way its proofreaders do: rows of text, the pieces each review
// scores with the rows that describe them, and how far a cell's letter stands out.
#pragma once

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

namespace arblex::issue_reading {

constexpr int bytesPerRow = 160;
constexpr int firstReview = 2, lastReview = 10;

// The characters of each 80-cell row.
std::vector<std::string> textRows(const uint8_t* cells, int size);
std::vector<std::string> articleRows(int index);
// The cells of one row: character and attribute bytes, 160 of them.
const uint8_t* articleRowCells(int index, int row);
int articleRowCount(int index);

// An article's menu title without its padding.
std::string articleTitle(int index);

bool blankRow(const std::string& row);

// "  FILE.ANS  Title  by Artist      S4 C3 L4 O3  14/20", the one form the scoring article teaches.
const std::regex& scoreLinePattern();

struct ScoredPiece {
    int article = 0, row = 0;
    std::string file, title, artist;
    int shading = 0, colour = 0, lettering = 0, originality = 0, total = 0;
    std::string description;  // the rows under the score line up to the next blank row, joined
};
std::vector<ScoredPiece> scoredPieces();

// The WCAG contrast ratio of an attribute's foreground on its background, on the default palette.
double contrast(uint8_t attribute);

struct Picture {
    std::string name;
    const uint8_t* cells;
    int size;
};
// The thirteen articles, then the title screen and the closing screen.
std::vector<Picture> allPictures();

}  // namespace arblex::issue_reading
