// Every command's code: on a row's first tick (rowCommands, with the extended
// commands) and on the ticks after it (tickEffects), and the channel and voice
// operations the commands and the note trigger share.
#pragma once
#include <cstdint>

#include "music/state/engine.h"

namespace arblex {

// The commands of a row's first tick, after the note (if any) has been played.
void rowCommands(ChannelState& c, Voice& v);
// The effects that run on the ticks after a row's first.
void tickEffects(ChannelState& c, Voice& v);
// Exy, on every tick of its row.
void extendedCommand(ChannelState& c, Voice& v);
// Magnitude 0..255 of a vibrato or tremolo wave at a position.
uint8_t waveValue(uint8_t position, uint8_t waveform);

inline void stepFromPeriod(const ChannelState& c, Voice& v) {
    v.step = periodToStep(c.period);
}
uint8_t limitVolume(uint8_t volume);
void portaUp(ChannelState& c, Voice& v, uint8_t amount);
void portaDown(ChannelState& c, Voice& v, uint8_t amount);
void updateMixVolume(const ChannelState& c, Voice& v, uint8_t volume);
void volumeUp(ChannelState& c, Voice& v, uint8_t amount);
void volumeDown(ChannelState& c, Voice& v, uint8_t amount);
void volumeSlide(ChannelState& c, Voice& v);  // by the cell's parameter
void triggerVoice(const ChannelState& c, Voice& v);
void restartVoice(const ChannelState& c, Voice& v);

}  // namespace arblex
