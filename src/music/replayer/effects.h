// The effects that run on the ticks after a row's first.
#pragma once
#include <cstdint>

#include "music/replayer/channel.h"

namespace arblex {

void tickEffects(ChannelState& c, Voice& v);
// Magnitude 0..255 of a vibrato or tremolo wave at a position.
uint8_t waveValue(uint8_t position, uint8_t waveform);

}  // namespace arblex
