// The mixer in the timer interrupt: four voices into one unsigned 8-bit
// sample per interrupt, and the sequencer's clock.
#pragma once
#include <cstdint>

namespace arblex {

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

extern Voice voices[4];
extern MixTiming mixTiming;

constexpr uint32_t timerInputClock = 1193180;

void computeTiming();
// The timer interrupt handler: one sample, and a sequencer tick every samplesPerTick.
void timerInterrupt();
// All four voices to zero (the song's reset).
void clearVoices();
// Mixes one sample from the voices without touching a device or the clock,
// after refreshVoiceBlocks.
uint8_t mixSample();
// The mixer's view of each voice's block, after the foreground has set a
// voice's block directly; the start of playback and every sequencer tick do it.
void refreshVoiceBlocks();

}  // namespace arblex
