/*
 * Filters text byte by byte: shownText makes unprintable bytes visible, withoutControlBytes drops
 * them.
 */
#include "program/shown_text.h"

#include <cstdint>
#include <cstdio>

namespace arblex {

std::string shownText(std::string_view text, size_t limit) {
    std::string out;
    // The limit counts input bytes; escaped output can be four times as long.
    const std::string_view kept = text.substr(0, limit);
    for (char c : kept) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            // A backslash, 'x', two hex digits and the closing zero.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        }
    }
    if (text.size() > limit) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

std::string withoutControlBytes(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Unsigned, so bytes from 0x80 up pass the test below and UTF-8 text survives.
        const auto byte = static_cast<uint8_t>(c);
        if (c == '\t') {
            out += ' ';
        } else if (byte >= 0x20 && byte != 0x7F) {
            out += c;
        }
    }
    return out;
}

}  // namespace arblex
