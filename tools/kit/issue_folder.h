// A maker's issue folder, read as the build reads it: issue.txt, titles.txt,
// articles/00 .. 12 and screens/menu and exit, each in one of the art
// formats (.ans, .asc, .bin, .xb), music.mod and the optional alt.txt.
// Every problem is collected, not only the first.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "content/issue_pack.h"

namespace arblex::kit {

// Rows and columns count from 1, as editors show them.
struct Problem {
    std::string file;  // relative to the folder
    int row = 1;
    int column = 1;
    std::string message;  // what is wrong and what is allowed
    bool warning = false;
};

struct IssueFolder {
    IssuePack pack;
    // Per article, then menu and closing screen: "title, by author of group"
    // from the SAUCE record, or "" without one.
    std::vector<std::string> sauceCredits;
    // From the optional alt.txt: per article, then menu and closing screen, a
    // few words on what its art shows, for readers who cannot see it; a
    // missing or blank line is said as "art".
    std::vector<std::string> artDescriptions;
    std::vector<Problem> problems;
    std::string moduleName;     // the file the module came from; "" for a silent issue
    uint32_t moduleNeeds = 0;   // bytes of memory the module's blocks take
    uint32_t moduleLeaves = 0;  // bytes the program has for them beside this issue
    bool errors() const;
};

constexpr const char* moduleFile = "music.mod";
constexpr const char* artDescriptionFile = "alt.txt";
std::string articleStem(int index);  // "articles/NN"
std::string articleFile(int index);  // "articles/NN.ans", as the template names it

IssueFolder readIssueFolder(const std::filesystem::path& folder);

// "DIR/FILE:ROW:COLUMN: message", with "warning: " before a warning's message.
std::string describeProblem(const std::filesystem::path& folder, const Problem& problem);

}  // namespace arblex::kit
