// The visible screen: the display's text memory, written cell by cell.
#pragma once
#include <cstdint>

#include "content/text_screen.h"

namespace arblex {

uint8_t* visibleCells();  // 4000 bytes, the TextScreen layout
void putCell(int row, int column, uint8_t character, uint8_t attribute);
// The visible screen becomes a copy of the stored one; no retrace wait, no palette change.
void showScreen(const TextScreen& screen);

}  // namespace arblex
