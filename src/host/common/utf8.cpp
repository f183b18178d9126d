#include "host/common/utf8.h"

#include <cstdint>

namespace arblex {

Utf8Read readUtf8(std::string_view bytes) {
    const auto lead = static_cast<uint8_t>(bytes[0]);
    if (lead < 0x80) return {Utf8Read::Result::complete, lead, 1};
    // The second byte's range is narrower after a few leads: that is what
    // rules out overlong forms (E0, F0), surrogates (ED) and values past
    // U+10FFFF (F4). C0, C1 and F5-FF only ever start overlong or too-large forms.
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {};
    }
    char32_t u = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if (k >= bytes.size()) return {Utf8Read::Result::partial};
        const auto next = static_cast<uint8_t>(bytes[k]);
        if (next < low || next > high) return {};
        u = u << 6 | (next & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {Utf8Read::Result::complete, u, length};
}

}  // namespace arblex
