// One pattern row written as text, in either of two forms:
//   our own:    [row] C-2 01 A04 | ... .. ... | ... .. ... | ... .. ...
//   clipboard:  |C-501...A04|...........|...........|...........
// Our own rows name octaves 1..3; clipboard rows 4..6 and carry a volume
// column ("..." or vNN). Sample numbers are decimal, commands hexadecimal.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "module_image.h"

namespace arblex::modc {

using Row = std::array<Cell, channelCount>;

// True for a line that starts a tracker clipboard paste (its header line).
bool isClipboardHeader(std::string_view line);
// Throws SourceError naming the channel for a bad cell; expectedRow is checked
// against a leading row number when the line has one.
Row parseRow(std::string_view line, int expectedRow);
// A pattern as the tracker's clipboard holds it, header line first, for
// pasting from the source into the tracker.
std::string clipboardText(const Pattern& pattern);

}  // namespace arblex::modc
