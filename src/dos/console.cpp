/*
 * Writes text into text memory at the cursor held in the VGA state. The teletype wraps after
 * column 79 and leaves row changes to the line feed, which scrolls once the cursor is on row 24.
 */
#include "dos/console.h"

#include <cstring>

#include "pc/vga.h"

namespace arblex {
namespace {

constexpr int columns = 80;
constexpr int lastRow = 24;

void scrollUp(VgaState& v) {
    // The 24 rows moved up overlap their target, hence memmove.
    std::memmove(v.textMemory, v.textMemory + columns * 2, lastRow * columns * 2);
    for (int c = 0; c < columns; ++c) {
        v.textMemory[(lastRow * columns + c) * 2] = ' ';
        // The attribute must be set here, because the teletype never writes one.
        v.textMemory[(lastRow * columns + c) * 2 + 1] = 7;
    }
}

void lineFeed(VgaState& v) {
    if (v.cursorRow < lastRow) {
        ++v.cursorRow;
    } else {
        scrollUp(v);
    }
}

// The teletype writes the character only; the cell keeps its attribute.
void teletype(VgaState& v, char ch) {
    switch (ch) {
        case '\a':
            return;
        case '\b':
            if (v.cursorColumn > 0) --v.cursorColumn;
            return;
        case '\n':
            lineFeed(v);
            return;
        case '\r':
            v.cursorColumn = 0;
            return;
        default:
            break;
    }
    v.textMemory[(v.cursorRow * columns + v.cursorColumn) * 2] = static_cast<uint8_t>(ch);
    if (++v.cursorColumn == columns) {
        v.cursorColumn = 0;
        lineFeed(v);
    }
}

}  // namespace

void printText(const char* text) {
    VgaState& v = vga();
    // Only '$' ends the loop; a zero byte does not.
    for (const char* p = text; *p != '$'; ++p) teletype(v, *p);
}

}  // namespace arblex
