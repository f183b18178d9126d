// `arblex-kit new DIR --from FOLDER`: a maker's folder of finished pieces
// laid into a new issue, in name order, their titles from their SAUCE records.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace arblex::kit {

struct PiecesResult {
    std::vector<std::string> placed;  // "articles/00.ans <- piece.ans", one a piece
    std::vector<std::string> notes;   // what was left out, and why
    std::string error;                // nothing could be placed; empty on success
};

// The pieces of FOLDER in name order, or why there are none to take.
std::vector<std::filesystem::path> piecesIn(const std::filesystem::path& folder,
                                            std::string& error);

// Puts up to 13 pieces of FOLDER (files of the art formats' extensions, in
// name order) in place of the template's articles in DIR, and writes
// titles.txt: each piece's SAUCE title, else its file name. The template's
// screens, music and remaining articles stay.
PiecesResult placePieces(const std::filesystem::path& dir, const std::filesystem::path& folder);

// A title for the menu from a SAUCE title or a file name: printable ASCII,
// blanks folded, at most 31 characters.
std::string menuTitle(const std::string& text);

}  // namespace arblex::kit
