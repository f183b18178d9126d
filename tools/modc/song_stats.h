// What a module does when played through once: how long it lasts under a
// sequencer that stops at the end, and which commands its cells use.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "module_image.h"

namespace arblex::modc {

struct SongStats {
    bool ends = false;   // false: the walk gave up (the song loops for ever)
    uint32_t rows = 0;   // row times played, repeats and delays included
    uint32_t ticks = 0;  // the sum of the speeds of those row times
    // Cells played per command: 0..15 for 0xx..Fxx (0 only with a parameter),
    // 16 + x for Exy with extended command x.
    std::array<uint32_t, 32> commands{};
    // The last row fetched: the song stops right after it, and what its cells
    // leave in the voices sounds on.
    std::array<Cell, channelCount> lastRow{};
};

SongStats playThrough(const ModuleImage& module);
// "0xy arpeggio: 112" lines, one per command used, and the length.
std::string describe(const SongStats& stats);

}  // namespace arblex::modc
