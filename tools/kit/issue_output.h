// What `arblex-kit build` writes: the program with the pack appended, the
// page with the pack beside it, pictures, the music as WAV and a README.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "issue_folder.h"
#include "output_folder.h"

namespace arblex::kit {

struct GenericParts {
    std::filesystem::path program;  // the installed arblex
    std::filesystem::path page;     // the folder of the generic page
};

// Writes every file of the issue into `out`; "" on success, else what could
// not be written and why.
std::string writeIssue(const IssueFolder& issue, const GenericParts& parts, OutputFolder& out);

// The generic program's image without any pack it carries, its carrier mark
// set, and `pack` after it.
bool carrierImage(const std::filesystem::path& program, const std::vector<uint8_t>& pack,
                  std::vector<uint8_t>& image, std::string& error);

// The page's index.html for this issue: its title, the pack's script, the credits.
std::string issueIndexHtml(std::string html, const IssuePack& pack);

}  // namespace arblex::kit
