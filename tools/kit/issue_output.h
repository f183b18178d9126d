// What `arblex-kit build` writes: the program with the pack appended, the
// page with the pack beside it, pictures, the music as WAV and a README.
#pragma once
#include <filesystem>
#include <string>

#include "issue_folder.h"

namespace arblex::kit {

struct GenericParts {
    std::filesystem::path program;  // the installed arblex
    std::filesystem::path page;     // the folder of the generic page
};

// "" on success, else what could not be written.
std::string writeIssue(const IssueFolder& issue, const std::filesystem::path& folder,
                       const GenericParts& parts, const std::filesystem::path& out);

// The page's index.html for this issue: its title, the pack's script, the credits.
std::string issueIndexHtml(std::string html, const IssuePack& pack);

}  // namespace arblex::kit
