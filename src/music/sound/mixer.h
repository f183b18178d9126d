// The mixer in the timer interrupt: four voices into one unsigned 8-bit
// sample per interrupt, and the sequencer's clock.
#pragma once
#include <cstdint>

#include "music/state/voice.h"

namespace arblex {

// The timer interrupt handler: one sample, and a sequencer tick every samplesPerTick.
void timerInterrupt();
// Mixes one sample from the voices without touching a device or the clock,
// after refreshVoiceBlocks.
uint8_t mixSample();
// The mixer's view of each voice's block, after the foreground has set a
// voice's block directly; the start of playback and every sequencer tick do it.
void refreshVoiceBlocks();

}  // namespace arblex
