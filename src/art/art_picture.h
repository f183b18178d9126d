// What every art reader gives: 80-column text-mode cells, the SAUCE record,
// and what the reader had to say about the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "art/sauce.h"

namespace arblex::art {

constexpr int pictureColumns = 80;
constexpr int cellBytes = 2;
constexpr int pictureRowBytes = pictureColumns * cellBytes;
constexpr uint8_t blankCharacter = 32;
constexpr uint8_t defaultAttribute = 7;
constexpr uint8_t brightBackgroundBit = 0x80;
// Far beyond any article; stops a stray cursor move from allocating without bound.
constexpr int pictureRowLimit = 4096;

// One thing the reader noticed, at a place in the file as an editor shows it
// (line and column from 1; for cell formats the cell's row and column).
struct ArtNote {
    enum class Kind {
        warning,          // read, and said so
        blankRowAfter,    // a full row then a line end: as DOS reads it, and said so
        skippedSequence,  // a sequence this reader has no use for, skipped
        error,            // the file cannot be shown as its maker meant it
    };
    Kind kind = Kind::warning;
    int line = 1;
    int column = 1;
    size_t offset = 0;     // in the picture's bytes as read (after any UTF-8 mapping)
    std::string sequence;  // the bytes at fault, printable, e.g. "ESC[3z"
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

struct ArtPicture {
    std::vector<uint8_t> cells;  // rows * 160 bytes, character then attribute
    int rows = 0;                // rows up to the last one painted
    std::optional<SauceRecord> sauce;
    std::vector<ArtNote> notes;
    // Byte offset of the first write on each row, so an overflow can name its cause.
    std::vector<size_t> firstWriteOffset;
    std::optional<Bit7Write> firstBit7;
    bool errors() const;
    // Some cell shows a bright background (attribute bit 7, iCE colours).
    bool usesIce() const;
};

// Some cell's attribute has bit 7, a bright background.
bool cellsUseIce(std::span<const uint8_t> cells);

// A printable form of the bytes from `offset` for messages, e.g. "ESC[5m" or "0xDB".
std::string describeBytes(std::span<const uint8_t> bytes, size_t offset, size_t length);

}  // namespace arblex::art
