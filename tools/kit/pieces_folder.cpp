/*
 * Fills an issue folder with pieces of art, one per article in name order, and writes the menu
 * titles to match. The pieces are found and sorted first, then each is read, copied under its
 * article's name and asked for its title. The titles file is written last, so an error on a piece
 * leaves it untouched, though pieces already placed stay.
 */
#include "pieces_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "art/art_formats.h"
#include "command/command_line.h"
#include "content/article_table.h"
#include "issue_folder.h"
#include "kit_input.h"

namespace arblex::kit {
namespace {

namespace fs = std::filesystem;

// Far above any piece of art; a larger file is not one.
constexpr std::uintmax_t pieceLimit = 4u << 20;

std::string lowerExtension(const fs::path& path) {
    std::string extension = path.extension().string();
    // Taken as unsigned char because tolower is undefined for negative values, which bytes above
    // 127 can be in a plain char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// A piece as every input is read: a regular file inside its folder, bounded.
bool readPiece(const fs::path& path, std::vector<uint8_t>& bytes, std::string& why) {
    InputReading reading =
        readFolderInput(path.parent_path(), path.filename().string(), pieceLimit);
    if (!reading.bytes) {
        why = reading.error;
        return false;
    }
    bytes = std::move(*reading.bytes);
    return true;
}

// "" when `bytes` are all written to `path`, else the system's reason.
std::string writeWhole(const fs::path& path, const std::string& bytes) {
    // An existing file is emptied and rewritten, but a symlink at `path` makes the open fail.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return std::strerror(errno);
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            // Saved before close can change errno; a write that takes nothing is reported as a
            // full disk.
            const int reason = wrote < 0 ? errno : ENOSPC;
            ::close(fd);
            return std::strerror(reason);
        }
        done += static_cast<size_t>(wrote);
    }
    return ::close(fd) == 0 ? "" : std::strerror(errno);
}

// The template's titles, without its notes.
std::vector<std::string> templateTitles(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> titles;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') titles.push_back(line);
    }
    // Cuts extra lines and pads missing ones with empty titles, so placePieces can index by
    // article even when the file is missing.
    titles.resize(articleCount);
    return titles;
}

}  // namespace

std::string menuTitle(const std::string& text) {
    std::string title;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const char shown = byte >= 0x20 && byte < 0x7F ? c : ' ';
        // Drops leading spaces and folds runs into one, counting each byte outside printable ASCII
        // as a space: "  Ab", two tabs and "c" give "Ab c".
        if (shown == ' ' && (title.empty() || title.back() == ' ')) continue;
        title += shown;
    }
    while (!title.empty() && title.back() == ' ') title.pop_back();
    // The cut can fall just after a space, so the end is trimmed once more below.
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
    // A folder is read in no set order, and the order decides which article a piece becomes. Names
    // compare by character, so "10" comes before "2".
    std::sort(pieces.begin(), pieces.end());
    // A list cut short by an error is thrown away, so callers can take an empty result as the sign
    // of failure.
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
    // With 13 articles and 15 pieces the note says 2 and names pieces[13], the first one left out.
    if (pieces.size() > articleCount) {
        result.notes.push_back(std::to_string(pieces.size() - articleCount) +
                               " pieces after the 13th in name order are left out, from " +
                               pieces[articleCount].filename().string());
        pieces.resize(articleCount);
    }
    // Articles that get no piece keep their title from this list.
    std::vector<std::string> titles = templateTitles(dir / "titles.txt");
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::vector<uint8_t> bytes;
        std::string why;
        if (!readPiece(pieces[i], bytes, why)) {
            result.error = "cannot read " + shownArgument(pieces[i].string()) + ": " + why;
            return result;
        }
        const int index = static_cast<int>(i);
        const fs::path target = dir / (articleStem(index) + lowerExtension(pieces[i]));
        // The piece may have another extension than the article's own file, and the article would
        // then have two files.
        fs::remove(dir / articleFile(index), failed);
        why = writeWhole(target, std::string(bytes.begin(), bytes.end()));
        if (!why.empty()) {
            result.error = "cannot write " + shownArgument(target.string()) + ": " + why;
            return result;
        }
        // The dereference relies on piecesIn having kept only names with a known format.
        const art::ArtPicture picture = art::artFormatOf(target.string())->read(bytes);
        // The SAUCE title comes first, then the piece's file name; if both clean down to nothing,
        // the template's title stays.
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
    if (std::string why = writeWhole(dir / "titles.txt", text.str()); !why.empty()) {
        result.error = "cannot write " + shownArgument((dir / "titles.txt").string()) + ": " + why;
    }
    return result;
}

}  // namespace arblex::kit
