// One ESC [ sequence of an ANSI picture, as bytes read into its parts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace arblex::art {

constexpr int absentParameter = -1;

struct AnsiSequence {
    uint8_t prefix = 0;  // a private marker: '<', '=', '>' or '?'
    bool intermediate = false;
    std::vector<int> parameters;  // absentParameter where a number was left out
    uint8_t final = 0;
    size_t length = 0;  // ESC through the final byte
};

// Reads the sequence whose ESC [ is at `at`: 0 when it was read whole, else
// the bytes to skip (up to a byte that does not belong, which is read as text).
size_t readAnsiSequence(std::span<const uint8_t> text, size_t at, AnsiSequence& sequence);

// Its kind, for one note per kind: "ESC[?...h", "ESC[z".
std::string kindOf(const AnsiSequence& sequence);

}  // namespace arblex::art
