/*
 * Splits one ESC[ sequence into prefix, numbers and final byte, and names its kind for counting;
 * what the numbers mean is left to the caller.
 */
#include "art/ansi_sequence.h"

#include <algorithm>

namespace arblex::art {
namespace {

constexpr int parameterLimit = 9999;
constexpr size_t sequenceLimit = 64;

}  // namespace

// Expects ESC [ at `at`. Returns 0 on success, otherwise the bytes to skip, which are at least
// those two.
size_t readAnsiSequence(std::span<const uint8_t> text, size_t at, AnsiSequence& s) {
    int current = absentParameter;
    size_t i = at + 2;
    if (i < text.size() && text[i] >= 0x3C && text[i] <= 0x3F) s.prefix = text[i++];
    for (; i < text.size() && i - at < sequenceLimit; ++i) {
        const uint8_t byte = text[i];
        if (byte >= '0' && byte <= '9') {
            // The cap keeps a long run of digits from overflowing.
            current = std::min((current == absentParameter ? 0 : current) * 10 + (byte - '0'),
                               parameterLimit);
        } else if (byte == ';') {
            s.parameters.push_back(current);
            current = absentParameter;
        } else if (byte >= 0x20 && byte <= 0x2F) {
            s.intermediate = true;
        } else if (byte >= 0x40 && byte <= 0x7E) {
            // ESC[m leaves the list empty, while ESC[5;m gives two numbers, the second absent.
            if (current != absentParameter || !s.parameters.empty())
                s.parameters.push_back(current);
            s.final = byte;
            s.length = i - at + 1;
            return 0;
        } else {
            return i - at;
        }
    }
    return i - at;
}

std::string kindOf(const AnsiSequence& s) {
    std::string kind = "ESC[";
    if (s.prefix) kind += static_cast<char>(s.prefix);
    // Numbers are left out so that ESC[5n and ESC[6n count as one kind.
    if (!s.parameters.empty()) kind += "...";
    return kind + static_cast<char>(s.final);
}

}  // namespace arblex::art
