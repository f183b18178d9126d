// PSF1 console fonts: a 4-byte header (36h 04h, mode, bytes per glyph), the
// glyphs, then with mode bit 1 a Unicode table: per glyph, 16-bit little-endian
// code points up to FFFFh (FFFEh opens sequences, which are skipped).
#include "picture/console_font.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "pc/cp437.h"

namespace arblex {
namespace {

constexpr uint8_t psf1Magic[2] = {0x36, 0x04};
constexpr uint8_t modeHas512 = 0x01;
constexpr uint8_t modeHasTable = 0x02;
constexpr uint8_t modeSequences = 0x04;

bool readWhole(const std::string& path, std::vector<uint8_t>& bytes) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) return false;
    uint8_t chunk[8192];
    int n;
    while ((n = gzread(file, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    bool ok = n == 0;
    return gzclose(file) == Z_OK && ok;
}

// The glyph each Unicode code point of the BMP is drawn with, -1 where none.
std::vector<int> glyphOfCodePoint(const std::vector<uint8_t>& table, int glyphCount) {
    std::vector<int> glyphOf(0x10000, -1);
    size_t at = 0;
    for (int glyph = 0; glyph < glyphCount && at + 1 < table.size(); ++glyph) {
        bool inSequence = false;
        for (; at + 1 < table.size(); at += 2) {
            unsigned u = table[at] | table[at + 1] << 8;
            if (u == 0xFFFF) break;
            if (u == 0xFFFE) inSequence = true;
            if (!inSequence && glyphOf[u] < 0) glyphOf[u] = glyph;
        }
        at += 2;
    }
    return glyphOf;
}

}  // namespace

std::optional<VgaFont> readConsoleFont(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readWhole(path, bytes)) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    if (bytes.size() < 4 || std::memcmp(bytes.data(), psf1Magic, 2) != 0) {
        error = path + " is not a PSF1 console font";
        return std::nullopt;
    }
    uint8_t mode = bytes[2];
    int glyphCount = mode & modeHas512 ? 512 : 256;
    if (bytes[3] != glyphLines) {
        error = path + " does not have 16 scan lines per glyph";
        return std::nullopt;
    }
    size_t glyphBytes = static_cast<size_t>(glyphCount) * glyphLines;
    if (bytes.size() < 4 + glyphBytes) {
        error = path + " is cut short";
        return std::nullopt;
    }
    std::vector<int> glyphOf;
    if (mode & (modeHasTable | modeSequences))
        glyphOf = glyphOfCodePoint({bytes.begin() + 4 + glyphBytes, bytes.end()}, glyphCount);

    VgaFont font{};
    for (int code = 0; code < 256; ++code) {
        // Without a table, or for a character it does not list, the font is in code page order.
        int glyph = glyphOf.empty() ? -1 : glyphOf[cp437ToUnicode[code]];
        if (glyph < 0) glyph = code;
        std::memcpy(font.glyphs[code].data(), bytes.data() + 4 + glyph * glyphLines, glyphLines);
    }
    return font;
}

std::optional<VgaFont> chooseVgaFont(const VgaFont* builtIn, const std::string& fallbackPath,
                                     std::string& error) {
    if (builtIn) return *builtIn;
    std::optional<VgaFont> font = readConsoleFont(fallbackPath, error);
    if (!font)
        error = "no text font: this build has none (install fonts-pc and rebuild) and " + error +
                " (Debian package console-data)";
    return font;
}

}  // namespace arblex
