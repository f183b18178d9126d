// The song sequencer: ticks, rows, patterns and positions.
#pragma once
#include <cstdint>

#include "music/state/song_state.h"

namespace arblex {

// Back to the song's start after a load; voices fall silent.
void resetSong();
// One tick; called by the timer interrupt every samplesPerTick samples.
void sequencerTick();

}  // namespace arblex
