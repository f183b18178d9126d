#include "host/terminal/scroll_detection.h"

namespace arblex {

std::optional<ScrollMove> findScroll(const uint64_t* shown, const uint64_t* next, int rows,
                                     int minimumRowsSaved) {
    std::optional<ScrollMove> best;
    int bestSaved = minimumRowsSaved - 1;
    // Shorter moves first, so that among equal savings the smallest scroll wins.
    for (int distance = 1; distance < rows; ++distance) {
        for (int lines : {distance, -distance}) {
            // Runs of rows r whose next content is what row r + lines shows now.
            int first = lines > 0 ? 0 : -lines;
            int last = lines > 0 ? rows - 1 - lines : rows - 1;
            int runStart = -1, saved = 0;
            for (int r = first; r <= last + 1; ++r) {
                bool moved = r <= last && next[r] == shown[r + lines];
                if (moved) {
                    if (runStart < 0) runStart = r, saved = 0;
                    if (next[r] != shown[r]) ++saved;
                    continue;
                }
                if (runStart >= 0 && saved > bestSaved) {
                    bestSaved = saved;
                    int runEnd = r - 1;
                    best = lines > 0 ? ScrollMove{runStart, runEnd + lines, lines}
                                     : ScrollMove{runStart + lines, runEnd, lines};
                }
                runStart = -1;
            }
        }
    }
    return best;
}

}  // namespace arblex
