// Per-channel replayer state, the note trigger and the row commands of a
// row's first tick, with the channel operations the running effects share.
#pragma once
#include <cstdint>

#include "music/sound/mixer.h"

namespace arblex {

struct ChannelState {
    uint16_t noteWord;     // cell bytes 0 and 1, byte 0 high
    uint16_t commandWord;  // cell bytes 2 and 3, byte 2 high
    uint16_t sampleBlock;
    uint16_t sampleLength;
    uint16_t period;
    uint8_t finetune;
    uint8_t volume;
    uint8_t portaDirection;
    uint8_t portaSpeed;
    uint16_t portaTarget;
    uint8_t vibratoCommand;
    uint8_t vibratoPosition;
    uint8_t tremoloCommand;
    uint8_t tremoloPosition;
    uint8_t waveControl;
    uint8_t glissInvert;
    uint8_t offsetMemory;
    uint8_t loopRow;
    uint8_t loopCount;
    uint8_t level;
};

extern ChannelState channels[4];

// The cell's command (low nibble of byte 2) and parameter (byte 3).
inline uint8_t commandOf(const ChannelState& c) {
    return (c.commandWord >> 8) & 0x0F;
}
inline uint8_t parameterOf(const ChannelState& c) {
    return c.commandWord & 0xFF;
}

uint16_t periodToStep(uint16_t period);
inline void stepFromPeriod(const ChannelState& c, Voice& v) {
    v.step = periodToStep(c.period);
}

void playRowChannel(ChannelState& c, Voice& v, const uint8_t* cell);
void extendedCommand(ChannelState& c, Voice& v);

void portaUp(ChannelState& c, Voice& v, uint8_t amount);
void portaDown(ChannelState& c, Voice& v, uint8_t amount);
void updateMixVolume(const ChannelState& c, Voice& v, uint8_t volume);
void volumeUp(ChannelState& c, Voice& v, uint8_t amount);
void volumeDown(ChannelState& c, Voice& v, uint8_t amount);
void volumeSlide(ChannelState& c, Voice& v);  // by the cell's parameter
void triggerVoice(const ChannelState& c, Voice& v);
void restartVoice(const ChannelState& c, Voice& v);

}  // namespace arblex
