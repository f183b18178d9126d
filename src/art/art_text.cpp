/*
 * Decides whether a text picture is UTF-8 or CP437 and gives one CP437 byte a character either
 * way. A first pass over all the bytes makes the decision; only if it finds well-formed UTF-8 with
 * a character outside ASCII does a second pass map the characters. Characters without a CP437 form
 * become '?' and are reported with their line and column, which a forward-moving position counter
 * supplies.
 */
#include "art/art_text.h"

#include <cstdio>
#include <string>

#include "pc/cp437.h"

namespace arblex::art {
namespace {

constexpr uint8_t lineFeed = 10;
constexpr uint8_t carriageReturn = 13;
constexpr size_t unmappedLimit = 10;  // errors listed one by one, then counted

bool startsWithBom(std::span<const uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
}

// The code point at `at` and its length, or a length of 0 where the bytes are
// not well-formed UTF-8 (overlong forms and surrogates included).
std::pair<char32_t, size_t> utf8At(std::span<const uint8_t> bytes, size_t at) {
    // Reads bytes[at] unchecked, so the caller must keep `at` inside the bytes.
    const uint8_t lead = bytes[at];
    if (lead < 0x80) return {lead, 1};
    // Lead bytes 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only begin overlong
    // forms, so they all get length 0.
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > bytes.size()) return {0, 0};
    // The shift leaves the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For C3 A9 that gives 3, then 3 << 6 | 0x29 = 0xE9.
    char32_t value = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const uint8_t next = bytes[at + k];
        if ((next & 0xC0) != 0x80) return {0, 0};
        value = value << 6 | (next & 0x3F);
    }
    // Indexed by length: a value below its entry had a shorter form. E0 80 80 yields 0, under
    // 0x800, and is refused.
    static constexpr char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {0, 0};
    }
    return {value, length};
}

bool isUtf8WithNonAscii(std::span<const uint8_t> bytes) {
    bool nonAscii = false;
    for (size_t at = 0; at < bytes.size();) {
        auto [value, length] = utf8At(bytes, at);
        // One malformed sequence rejects the whole text, so a CP437 file that holds a few valid
        // pairs by chance is still read as CP437.
        if (length == 0) return false;
        nonAscii = nonAscii || value >= 0x80;
        at += length;
    }
    // Plain ASCII gives false, since its bytes are the same in both readings.
    return nonAscii;
}

std::string codePointName(char32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(value));
    return text;
}

}  // namespace

ArtText decodeArtText(std::span<const uint8_t> picture) {
    ArtText text;
    // Dropped before anything is counted, so offsets and columns start after the mark.
    if (startsWithBom(picture)) picture = picture.subspan(3);
    if (!isUtf8WithNonAscii(picture)) {
        text.bytes.assign(picture.begin(), picture.end());
        return text;
    }
    text.readAsUtf8 = true;
    text.notes.push_back({ArtNote::Kind::warning,
                          1,
                          1,
                          0,
                          {},
                          "read as UTF-8 (valid UTF-8 with characters outside ASCII); its "
                          "characters are mapped to code page 437"});
    size_t unmapped = 0;
    TextPositions positions(picture, true);
    for (size_t at = 0; at < picture.size();) {
        // The length cannot be 0 here, because isUtf8WithNonAscii has already walked the same
        // bytes; the loop therefore moves on each time.
        auto [value, length] = utf8At(picture, at);
        // ASCII skips the mapping, so ESC and line ends keep their values.
        int code = value < 0x80 ? static_cast<int>(value) : unicodeToCp437(value);
        if (code < 0) {
            if (++unmapped <= unmappedLimit) {
                // The position is asked with the source offset, while the note's own offset counts
                // the mapped bytes, which fall behind after each multi-byte character.
                auto [line, column] = positions.at(at);
                text.notes.push_back({ArtNote::Kind::error, line, column, text.bytes.size(),
                                      codePointName(value),
                                      "the character " + codePointName(value) +
                                          " has no form in code page 437, the VGA's characters"});
            }
            code = '?';
        }
        text.bytes.push_back(static_cast<uint8_t>(code));
        at += length;
    }
    if (unmapped > unmappedLimit) {
        text.notes.push_back({ArtNote::Kind::error,
                              1,
                              1,
                              0,
                              {},
                              std::to_string(unmapped - unmappedLimit) +
                                  " more characters have no form in code page 437"});
    }
    return text;
}

std::pair<int, int> TextPositions::at(size_t offset) {
    // The counter cannot step back, so an earlier offset restarts the count from the beginning;
    // that is why rising order is cheaper.
    if (offset < at_) *this = TextPositions(text_, utf8_);
    for (; at_ < offset && at_ < text_.size(); ++at_) {
        const uint8_t byte = text_[at_];
        const bool crBeforeLf =
            byte == carriageReturn && at_ + 1 < text_.size() && text_[at_ + 1] == lineFeed;
        if (byte == lineFeed || (byte == carriageReturn && !crBeforeLf)) {
            ++line_;
            column_ = 1;
        } else if (!crBeforeLf && !(utf8_ && (byte & 0xC0) == 0x80)) {
            ++column_;  // a UTF-8 character counts once, at its lead byte
        }
    }
    return {line_, column_};
}

}  // namespace arblex::art
