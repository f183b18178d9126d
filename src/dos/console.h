// DOS console output (AH=09h): '$'-terminated text through the BIOS teletype
// into text memory at the cursor.
#pragma once

namespace arblex {

void printText(const char* text);

}  // namespace arblex
