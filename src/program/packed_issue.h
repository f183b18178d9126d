// Running a maker's issue: a pack read at start takes the place of the issue
// built into the program.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace arblex {

// Checks the pack and, when it is sound, makes its content, start-up lines and
// module the program's. False, with the reason, when the pack is refused.
bool startPackedIssue(std::span<const uint8_t> bytes, std::string& error);

// Whether the started pack's art sets attribute bit 7 as a bright background
// (iCE colours); false for the built-in issue.
bool packedIssueUsesIce();

// What music the started pack plays, for the log: its module and size, or silence.
std::string packedMusicNote();

enum class AppendedPack { none, found, refused };

// The bytes appended to the program file at `path` after its executable
// image. `none` when nothing follows the image; `refused` with the reason
// when the file cannot be read or its image is not one this program knows.
AppendedPack readAppendedPack(const char* path, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace arblex
