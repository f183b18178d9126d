// Lays the compiled pictures into the storage blocks and writes them out as
// a C++ source for the content library.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "issue_list.h"

namespace arblex::ansc {

struct BlockLayout {
    std::vector<std::vector<uint8_t>> blocks;  // blocks 1..4 at indices 0..3
    std::vector<int> offsets;                  // per entry, within its block
};

// `cells[i]` belongs to `list.entries[i]` and holds exactly its rows.
BlockLayout layOutBlocks(const IssueList& list, const std::vector<std::vector<uint8_t>>& cells);

std::string generateSource(const IssueList& list, const BlockLayout& layout);

}  // namespace arblex::ansc
