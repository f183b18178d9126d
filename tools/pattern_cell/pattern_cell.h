// One cell of a four-channel pattern and its four bytes in the file, the one
// place that packs and unpacks them for the writer tools and the tests.
#pragma once
#include <array>
#include <cstdint>

namespace arblex {

struct PatternCell {
    uint8_t sample = 0;   // 0 = none, 1..31 (up to 255 fit)
    uint16_t period = 0;  // 12 bits, 0 = no note
    uint8_t command = 0;  // 0..15
    uint8_t parameter = 0;

    bool operator==(const PatternCell&) const = default;
};

// Byte 0: sample high nibble, period bits 11-8; byte 1: period bits 7-0;
// byte 2: sample low nibble, command; byte 3: parameter.
constexpr std::array<uint8_t, 4> encodeCell(const PatternCell& cell) {
    return {static_cast<uint8_t>((cell.sample & 0xF0) | ((cell.period >> 8) & 0x0F)),
            static_cast<uint8_t>(cell.period & 0xFF),
            static_cast<uint8_t>(((cell.sample & 0x0F) << 4) | (cell.command & 0x0F)),
            cell.parameter};
}

constexpr PatternCell decodeCell(const std::array<uint8_t, 4>& bytes) {
    return {static_cast<uint8_t>((bytes[0] & 0xF0) | (bytes[2] >> 4)),
            static_cast<uint16_t>(((bytes[0] & 0x0F) << 8) | bytes[1]),
            static_cast<uint8_t>(bytes[2] & 0x0F), bytes[3]};
}

}  // namespace arblex
