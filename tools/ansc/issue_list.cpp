/*
 * Reads the list line by line, skipping blanks and # comments, and checks each entry against the
 * position it lands on. The checks that need the whole list, the entry count and the block sizes,
 * run after the last line. The first fault ends the parse and is returned as text in the list's
 * error.
 */
#include "issue_list.h"

#include <sstream>

#include "art/art_picture.h"

namespace arblex::ansc {
namespace {

std::string entryName(int position) {
    if (position < issueArticleCount) return std::to_string(position);
    return position == issueArticleCount ? "menu" : "exit";
}

// Dropping \r as well lets a list with CR LF line ends parse the same; text of blanks alone gives
// an empty string.
std::string trim(std::string_view text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(" \t\r");
    return std::string(text.substr(begin, end - begin + 1));
}

// Checks one entry against its place in the list; returns a message or "".
std::string checkEntry(const IssueEntry& entry, int position) {
    bool article = position < issueArticleCount;
    if (entry.name != entryName(position)) {
        return "expected entry " + entryName(position) + ", found " + entry.name;
    }
    if (entry.block < 1 || entry.block > issueBlockCount) return "block must be 1 to 4";
    // The upper limit is a full block: 400 rows of 160 bytes are 64000.
    if (entry.rows < issueScreenRows || entry.rows * art::pictureRowBytes > issueBlockLimit) {
        return "rows must be 25 to 400";
    }
    if (!article && entry.rows != issueScreenRows) return "a screen has exactly 25 rows";
    if (article && (entry.title.empty() || entry.title.size() > issueTitleLength)) {
        return "an article title has 1 to 31 characters";
    }
    if (!article && !entry.title.empty()) return "a screen has no title";
    for (char c : entry.title) {
        if (c < 0x20 || c > 0x7E) return "titles are printable ASCII";
    }
    return {};
}

std::string checkBlocks(const std::vector<IssueEntry>& entries) {
    // Indexed by block number, so element 0 stays unused. checkEntry has already kept every block
    // within 1 to 4, which keeps this indexing in bounds.
    int bytes[issueBlockCount + 1] = {};
    for (size_t i = 0; i < entries.size(); ++i) {
        // Blocks may repeat but not go back: 1, 1, 2 passes, while 1, 2, 1 fails at the third
        // entry.
        if (i > 0 && entries[i].block < entries[i - 1].block) {
            return "entry " + entries[i].name + ": blocks must follow storage order";
        }
        bytes[entries[i].block] += entries[i].rows * art::pictureRowBytes;
    }
    for (int block = 1; block <= issueBlockCount; ++block) {
        if (bytes[block] == 0) return "block " + std::to_string(block) + " is empty";
        if (bytes[block] > issueBlockLimit) {
            return "block " + std::to_string(block) + " holds " + std::to_string(bytes[block]) +
                   " bytes, more than 64000";
        }
    }
    return {};
}

}  // namespace

IssueList parseIssueList(std::string_view text, const std::string& fileName) {
    IssueList list;
    std::istringstream lines{std::string(text)};
    std::string line;
    int lineNumber = 0;
    // Entries accepted before the bad line stay in the returned list, so a caller must test error,
    // not whether entries is empty.
    auto fail = [&](const std::string& message) {
        list.error = fileName + ":" + std::to_string(lineNumber) + ": " + message;
        return list;
    };
    while (std::getline(lines, line)) {
        ++lineNumber;
        std::string content = trim(line);
        if (content.empty() || content[0] == '#') continue;
        IssueEntry entry;
        entry.line = lineNumber;
        std::istringstream fields(content);
        // Fields are split at whitespace, so a file name cannot contain spaces; the title can,
        // being the rest of the line.
        if (!(fields >> entry.name >> entry.block >> entry.rows >> entry.file)) {
            return fail("expected: entry block rows file [title]");
        }
        std::string rest;
        std::getline(fields, rest);
        entry.title = trim(rest);
        int position = static_cast<int>(list.entries.size());
        // Checked before checkEntry, whose names would call every position past the menu "exit".
        if (position >= issueArticleCount + 2) return fail("more than 13 articles and 2 screens");
        if (std::string message = checkEntry(entry, position); !message.empty()) {
            return fail(message);
        }
        list.entries.push_back(entry);
    }
    // Each name was matched to its position, so the right count proves that every entry is there
    // once and in order.
    std::string message = list.entries.size() != issueArticleCount + 2
                              ? "expected 13 articles, menu and exit"
                              : checkBlocks(list.entries);
    // These faults belong to the whole list, so the message carries no line number.
    if (!message.empty()) list.error = fileName + ": " + message;
    return list;
}

}  // namespace arblex::ansc
