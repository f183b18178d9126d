#include "host/terminal/glyph_tables.h"

#include <cstdint>

#include "host/terminal/terminal_profile.h"
#include "pc/cp437.h"

namespace arblex {

const GlyphTable& utf8Glyphs() {
    static const GlyphTable table = [] {
        GlyphTable t;
        for (int i = 0; i < 256; ++i) t[i] = cp437Utf8(static_cast<uint8_t>(i));
        return t;
    }();
    return table;
}

// In its PC character mode the console shows every byte as its glyph except
// the few it always acts on (the screens use none of them).
const GlyphTable& consoleGlyphs() {
    static const GlyphTable table = [] {
        GlyphTable t;
        for (int i = 0; i < 256; ++i) t[i] = std::string(1, static_cast<char>(i));
        for (int code : {0, 8, 10, 12, 13, 14, 15, 27, 155}) t[code].assign(1, ' ');
        return t;
    }();
    return table;
}

const GlyphTable& bbsGlyphs() {
    static const GlyphTable table = [] {
        GlyphTable t;
        for (int i = 0; i < 256; ++i) t[i] = std::string(1, static_cast<char>(i));
        for (int code : {0, 7, 8, 9, 10, 12, 13, 14, 15, 27}) t[code].assign(1, ' ');
        return t;
    }();
    return table;
}

const GlyphTable& glyphsFor(const TerminalProfile& profile) {
    if (!profile.cp437Bytes) return utf8Glyphs();
    return profile.bbs ? bbsGlyphs() : consoleGlyphs();
}

}  // namespace arblex
