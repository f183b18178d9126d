// A song played through once by the engine, tick by tick: how long one pass
// lasts (to its end, or to the first return to a row already played, as
// song_pass.h has it), how it ends and which commands its fetched cells hold. The one model of the
// song's flow for every tool: it is the sequencer itself that runs.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "offline_run.h"
#include "pattern_cell.h"
#include "song_pass.h"

namespace arblex {

// Slots of SongRun::commands: 0..15 for 0xx..Fxx (0 only with a parameter,
// since 000 is no command), 16 + x for Exy with extended command x.
constexpr size_t commandSlots = 32;

struct SongRun {
    bool ended = false;     // the song ended
    bool returned = false;  // the flow came back to a row already played
    // Neither: still playing at the tick limit.
    uint64_t ticks = 0;  // up to and including the one that ended it or returned
    // Where a return went, and the tick that first fetched that row.
    uint8_t loopPosition = 0;
    uint8_t loopRow = 0;
    uint64_t loopTick = 0;
    uint64_t rowTimes = 0;  // row fetches and pattern-delay passes (not the return's)
    std::array<uint64_t, commandSlots> commands{};  // per fetched cell
    // The last row fetched in the pass: a song that ends stops right after
    // it, and what its cells leave in the voices sounds on.
    std::array<PatternCell, 4> lastRow{};
};

SongRun playSong(OfflineEngine& engine, uint64_t maxTicks);

// Hundredths of a second that the ticks last at the engine's sample clock.
uint64_t songCentiseconds(uint64_t ticks);

// The length, the end, and a "0xy arpeggio  112" line per command used.
std::string describeSongRun(const SongRun& run);

}  // namespace arblex
