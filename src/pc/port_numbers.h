// The PC's I/O ports that the sound side and the virtual PC both use.
#pragma once
#include <cstdint>

namespace arblex::pcPort {
constexpr uint16_t picCommand = 0x20;
constexpr uint16_t picMask = 0x21;
constexpr uint16_t timer0 = 0x40;
constexpr uint16_t timer2 = 0x42;
constexpr uint16_t timerControl = 0x43;
constexpr uint16_t speaker = 0x61;
// Sound Blaster DSP, from its base port.
constexpr uint16_t dspReset = 0x6;
constexpr uint16_t dspWrite = 0xC;
}  // namespace arblex::pcPort
