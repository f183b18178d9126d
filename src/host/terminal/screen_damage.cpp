/*
 * Compares the next frame with a copy of what the terminal shows; moved shifts that copy along
 * with a scroll, so changes then marks just what the scroll left wrong.
 */
#include "host/terminal/screen_damage.h"

namespace arblex {
namespace {

// Unequal rows can collide, but changes compares the cells themselves.
uint64_t fingerprint(const Cell* row) {
    uint64_t h = 1469598103934665603ull;
    for (int c = 0; c < gridColumns; ++c) {
        for (uint64_t v :
             {uint64_t{row[c].glyph}, uint64_t{row[c].foreground}, uint64_t{row[c].background}}) {
            h = (h ^ v) * 1099511628211ull;
        }
    }
    return h;
}

}  // namespace

void ScreenDamage::forget() {
    shown_.fill(Cell{0, 0, 0});
}

std::optional<ScrollMove> ScreenDamage::blockMove(const Cells& next) const {
    uint64_t shownRows[gridRows], nextRows[gridRows];
    for (int r = 0; r < gridRows; ++r) {
        shownRows[r] = fingerprint(&shown_[r * gridColumns]);
        nextRows[r] = fingerprint(&next[r * gridColumns]);
    }
    return findScroll(shownRows, nextRows, gridRows);
}

void ScreenDamage::moved(const ScrollMove& move) {
    // Without the copy, a downward move would read rows already overwritten.
    Cells before = shown_;
    for (int r = move.top; r <= move.bottom; ++r) {
        int from = r + move.lines;
        for (int c = 0; c < gridColumns; ++c) {
            shown_[r * gridColumns + c] = from >= move.top && from <= move.bottom
                                              ? before[from * gridColumns + c]
                                              : Cell{0, 0, 0};
        }
    }
}

bool ScreenDamage::changes(const Cells& next, CellMask& changed) const {
    bool any = false;
    // Runs over every cell, so changed needs no clearing beforehand.
    for (int i = 0; i < gridCells; ++i) any |= changed[i] = !(next[i] == shown_[i]);
    return any;
}

}  // namespace arblex
