// The issue's list of stored pictures (titles.txt): which file holds each
// article and screen, its rows, its storage block and its menu title.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace arblex::ansc {

constexpr int issueArticleCount = 13;
constexpr int issueTitleLength = 31;
constexpr int issueBlockCount = 4;
constexpr int issueBlockLimit = 64000;
constexpr int issueScreenRows = 25;

struct IssueEntry {
    std::string name;  // "0".."12", "menu" or "exit"
    int block = 0;     // 1..4
    int rows = 0;
    std::string file;
    std::string title;  // articles only, without the padding
    int line = 0;       // in titles.txt, for messages
};

struct IssueList {
    std::vector<IssueEntry> entries;  // articles 0..12, then menu, then exit
    std::string error;                // empty when the list is valid
};

// Parses and checks the whole list: order, titles, rows, block grouping and sizes.
IssueList parseIssueList(std::string_view text, const std::string& fileName);

}  // namespace arblex::ansc
