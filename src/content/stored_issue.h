// The issue the reader shows: the one built into the program, unless a pack
// read at start took its place (before buildArticleTable runs).
#pragma once
#include <cstdint>

#include "content/issue_pack.h"
#include "content/text_screen.h"

namespace arblex {

// Takes the pack's titles and sizes into articleTable and lays its cells into
// storage blocks of at most 64,000 bytes, no article crossing one.
void usePackedIssue(IssuePack pack);

const TextScreen& issueMenuScreen();
const TextScreen& issueExitScreen();
// The bytes of all stored cell data, articles and both screens.
uint32_t storedIssueBytes();

}  // namespace arblex
