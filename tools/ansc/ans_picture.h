// Turns the picture part of an .ans source (CP437 bytes and ESC[ sequences)
// into 80-column text-mode cells.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace arblex::ansc {

constexpr int pictureColumns = 80;
constexpr int cellBytes = 2;
constexpr int pictureRowBytes = pictureColumns * cellBytes;
constexpr uint8_t blankCharacter = 32;
constexpr uint8_t defaultAttribute = 7;

// Where the input stopped making sense: the sequence as text and its byte offset.
struct AnsError {
    size_t offset = 0;
    std::string sequence;
    std::string message;
};

// The first painted cell whose attribute has bit 7 set, and the SGR that set it.
struct Bit7Write {
    int row = 0;
    int column = 0;
    size_t writeOffset = 0;
    size_t sequenceOffset = 0;
    std::string sequence;
};

struct AnsPicture {
    std::vector<uint8_t> cells;  // rows * 160 bytes, character then attribute
    int rows = 0;                // rows up to the last one painted
    // Byte offset of the first write on each row, so an overflow can name its cause.
    std::vector<size_t> firstWriteOffset;
    std::optional<Bit7Write> firstBit7;
    std::optional<AnsError> error;
};

// Renders bytes up to the end or the first SUB (26). On an unknown or malformed
// sequence `error` is set and the cells hold what was drawn before it.
AnsPicture parseAnsPicture(std::span<const uint8_t> bytes);

// A printable form of the bytes from `offset` for messages, e.g. "ESC[5m" or "0xDB".
std::string describeBytes(std::span<const uint8_t> bytes, size_t offset, size_t length);

}  // namespace arblex::ansc
