/*
 * Writes to the display's text memory, where a cell is a character byte followed by its attribute
 * byte.
 */
#include "reader/screen.h"

#include <cstring>

#include "pc/vga.h"

namespace arblex {

uint8_t* visibleCells() {
    return textMemory();
}

// Row and column are not checked, so the caller must stay on the screen.
void putCell(int row, int column, uint8_t character, uint8_t attribute) {
    uint8_t* cell = textMemory() + row * rowBytes + column * 2;
    cell[0] = character;
    cell[1] = attribute;
}

void showScreen(const TextScreen& screen) {
    std::memcpy(textMemory(), screen.cells, sizeof screen.cells);
}

}  // namespace arblex
