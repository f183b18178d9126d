#include "pieces_folder.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

#include "art/art_formats.h"
#include "content/article_table.h"
#include "issue_folder.h"

namespace arblex::kit {
namespace {

namespace fs = std::filesystem;

// Far above any piece of art; a larger file is not one.
constexpr std::uintmax_t pieceLimit = 4u << 20;

std::string lowerExtension(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool readPiece(const fs::path& path, std::vector<uint8_t>& bytes) {
    std::error_code failed;
    const auto size = fs::file_size(path, failed);
    if (failed || size > pieceLimit) return false;
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return static_cast<bool>(in) || in.eof();
}

// The template's titles, without its notes.
std::vector<std::string> templateTitles(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> titles;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') titles.push_back(line);
    }
    titles.resize(articleCount);
    return titles;
}

}  // namespace

std::string menuTitle(const std::string& text) {
    std::string title;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const char shown = byte >= 0x20 && byte < 0x7F ? c : ' ';
        if (shown == ' ' && (title.empty() || title.back() == ' ')) continue;
        title += shown;
    }
    while (!title.empty() && title.back() == ' ') title.pop_back();
    if (title.size() > titleLength) title.resize(titleLength);
    while (!title.empty() && title.back() == ' ') title.pop_back();
    return title;
}

std::vector<fs::path> piecesIn(const fs::path& folder, std::string& error) {
    std::vector<fs::path> pieces;
    std::error_code failed;
    for (fs::directory_iterator it(folder, failed), end; !failed && it != end;
         it.increment(failed)) {
        if (art::artFormatOf(it->path().filename().string()) && it->is_regular_file(failed)) {
            pieces.push_back(it->path());
        }
    }
    std::sort(pieces.begin(), pieces.end());
    if (failed) {
        error = "cannot read the folder " + folder.string() + ": " + failed.message();
        pieces.clear();
    } else if (pieces.empty()) {
        error =
            folder.string() + " holds no pieces (files ending in " + art::artExtensionList() + ")";
    }
    return pieces;
}

PiecesResult placePieces(const fs::path& dir, const fs::path& folder) {
    PiecesResult result;
    std::error_code failed;
    std::vector<fs::path> pieces = piecesIn(folder, result.error);
    if (pieces.empty()) return result;
    if (pieces.size() > articleCount) {
        result.notes.push_back(std::to_string(pieces.size() - articleCount) +
                               " pieces after the 13th in name order are left out, from " +
                               pieces[articleCount].filename().string());
        pieces.resize(articleCount);
    }
    std::vector<std::string> titles = templateTitles(dir / "titles.txt");
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::vector<uint8_t> bytes;
        if (!readPiece(pieces[i], bytes)) {
            result.error = "cannot read " + pieces[i].string();
            return result;
        }
        const int index = static_cast<int>(i);
        const fs::path target = dir / (articleStem(index) + lowerExtension(pieces[i]));
        fs::remove(dir / articleFile(index), failed);
        std::ofstream out(target, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            result.error = "cannot write " + target.string();
            return result;
        }
        const art::ArtPicture picture = art::artFormatOf(target.string())->read(bytes);
        std::string title = picture.sauce ? menuTitle(picture.sauce->title) : "";
        if (title.empty()) title = menuTitle(pieces[i].stem().string());
        if (!title.empty()) titles[i] = title;
        result.placed.push_back(articleStem(index) + lowerExtension(pieces[i]) + " <- " +
                                pieces[i].filename().string() + " (\"" + titles[i] + "\")");
    }
    std::ostringstream text;
    text << "# The menu titles, one a line, in menu order: 13 lines of at most 31\n"
            "# characters. Lines that begin with # are notes and do not count.\n"
            "# Made from the pieces' SAUCE titles, else their file names.\n";
    for (const std::string& title : titles) text << title << "\n";
    std::ofstream out(dir / "titles.txt", std::ios::binary);
    out << text.str();
    if (!out.flush()) result.error = "cannot write " + (dir / "titles.txt").string();
    return result;
}

}  // namespace arblex::kit
