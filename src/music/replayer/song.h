// The song sequencer: ticks, rows, patterns and positions.
#pragma once
#include <cstdint>

namespace arblex {

struct SongState {
    uint8_t speed;
    uint8_t tick;
    uint16_t rowOffset;
    uint8_t songPosition;
    uint8_t delayCount;
    uint8_t delayRequest;
    uint8_t loopJump;
    uint8_t targetRow;
    uint8_t jumpRequest;
    uint8_t stopped;
    uint8_t songReady;
    uint8_t loopSong;
};

extern SongState songState;
constexpr SongState songStateAtStart{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};

// Back to the song's start after a load; voices fall silent.
void resetSong();
// One tick; called by the timer interrupt every samplesPerTick samples.
void sequencerTick();

}  // namespace arblex
