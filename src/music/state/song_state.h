// The sequencer's state and each channel's replayer state.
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

constexpr SongState songStateAtStart{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};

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

// The cell's command (low nibble of byte 2) and parameter (byte 3).
inline uint8_t commandOf(const ChannelState& c) {
    return (c.commandWord >> 8) & 0x0F;
}
inline uint8_t parameterOf(const ChannelState& c) {
    return c.commandWord & 0xFF;
}

}  // namespace arblex
