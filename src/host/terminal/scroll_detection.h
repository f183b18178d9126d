// Finds a block of rows that moved up or down as a whole between what the
// terminal shows and the next frame, so the terminal can scroll it itself and
// only the rows that came into view need painting.
#pragma once
#include <cstdint>
#include <optional>

namespace arblex {

struct ScrollMove {
    int top;     // first row of the scroll region
    int bottom;  // last row of the scroll region
    int lines;   // > 0: the content moves up by this many rows; < 0: down
};

// shown and next hold one fingerprint per row (equal rows, equal values).
// Returns the move that leaves the most changed rows already in place, when
// it leaves at least minimumRowsSaved of them.
std::optional<ScrollMove> findScroll(const uint64_t* shown, const uint64_t* next, int rows,
                                     int minimumRowsSaved = 2);

}  // namespace arblex
