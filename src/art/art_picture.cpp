/*
 * Answers questions about a finished picture by scanning its notes or its cells, and turns raw
 * file bytes into text for messages.
 */
#include "art/art_picture.h"

#include <algorithm>
#include <cstdio>

namespace arblex::art {

bool ArtPicture::errors() const {
    return std::any_of(notes.begin(), notes.end(),
                       [](const ArtNote& n) { return n.kind == ArtNote::Kind::error; });
}

bool ArtPicture::usesIce() const {
    return cellsUseIce(cells);
}

bool cellsUseIce(std::span<const uint8_t> cells) {
    // Starts at 1 and steps by a whole cell, so characters above 0x7F are not mistaken for bright
    // backgrounds.
    for (size_t at = 1; at < cells.size(); at += cellBytes) {
        if (cells[at] & brightBackgroundBit) return true;
    }
    return false;
}

std::string describeBytes(std::span<const uint8_t> bytes, size_t offset, size_t length) {
    constexpr uint8_t escape = 27;
    std::string text;
    for (size_t i = offset; i < bytes.size() && i < offset + length; ++i) {
        const uint8_t byte = bytes[i];
        if (byte == escape) {
            // A printable byte stands for itself only within a longer range: 'A' asked for with
            // length 1 gives "0x41", while ESC [ A gives "ESC[A".
            text += "ESC";
        } else if (byte >= 0x20 && byte < 0x7F && length > 1) {
            text += static_cast<char>(byte);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", byte);
            // The blank keeps a hex form apart from what precedes it, as in "ESC 0x01".
            text += (text.empty() ? "" : " ");
            text += hex;
        }
    }
    return text;
}

}  // namespace arblex::art
