// The characters of a text picture as code page 437: a file that is valid
// UTF-8 with characters outside ASCII (what most of today's editors save) is
// mapped to the VGA's characters; anything else is taken as CP437 bytes.
#pragma once
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "art/art_picture.h"

namespace arblex::art {

struct ArtText {
    std::vector<uint8_t> bytes;  // CP437, one byte a character
    bool readAsUtf8 = false;
    std::vector<ArtNote> notes;  // the UTF-8 warning, characters CP437 has not
};

// A UTF-8 byte-order mark at the start is dropped in either reading.
ArtText decodeArtText(std::span<const uint8_t> picture);

// Line and column (from 1) of each offset, as a text editor counts them: CR LF,
// LF alone and CR alone each end a line; in UTF-8 a character is one column.
// Offsets are best asked in rising order.
class TextPositions {
  public:
    explicit TextPositions(std::span<const uint8_t> text, bool utf8 = false)
        : text_(text), utf8_(utf8) {}
    std::pair<int, int> at(size_t offset);

  private:
    std::span<const uint8_t> text_;
    bool utf8_;
    size_t at_ = 0;
    int line_ = 1;
    int column_ = 1;
};

}  // namespace arblex::art
