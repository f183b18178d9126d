// The voices the mixer plays and the mix timing it runs at: what the replayer
// sets and the timer interrupt reads, below both.
#pragma once
#include <cstdint>

namespace arblex {

// The rate the player programs the timer for: one interrupt, one sample.
constexpr uint16_t playerSampleRate = 15909;

struct Voice {
    uint16_t sampleBlock;  // 0 = idle
    uint16_t position;
    uint16_t loopStart;
    uint16_t loopEnd;  // 0 = no loop
    uint16_t step;     // 8.8 fixed point
    uint16_t end;
    uint8_t fraction;
    uint8_t mixVolume;  // 0..63
    uint8_t sampleNumber;
};

struct MixTiming {
    uint16_t sampleRate;
    uint16_t timerDivisor;
    uint16_t samplesPerTick;
    uint16_t tickCountdown;
    uint16_t stepScale;
    uint32_t stepConstant;
    uint16_t outputPort;
};

// Host-side view of a voice's block, so that the mixer does not look a block
// up per sample. Voices change their block only in a sequencer tick or in the
// foreground before playback starts: the views are refreshed after each tick
// and at the start, never per sample.
struct VoiceView {
    const uint8_t* data;
    uint32_t bytes;
    uint16_t block;
};

}  // namespace arblex
