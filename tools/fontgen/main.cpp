// arblex-fontgen FONT.ttf OUT.cpp: draws the 256 code-page-437 glyphs of a 9x16
// pixel font with FreeType and writes them as the table of the VGA's character
// generator: 16 scan lines of 8 dots per code. The ninth dot of a cell is the
// hardware's rule (blank, or the eighth dot repeated for C0h-DFh); the font's own
// ninth column is checked against that rule, which also proves the glyphs sit on
// the cell grid. Any missing or misplaced glyph fails, and no table is written.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "about.h"
#include "pc/cp437.h"

namespace {

constexpr int cellWidth = 9;
constexpr int cellHeight = 16;

using Glyph = std::array<uint16_t, cellHeight>;  // bit 8 the leftmost dot

bool repeatsEighthDot(int code) {
    return code >= 0xC0 && code <= 0xDF;
}

// Renders one code's glyph into the cell, or returns a reason it cannot.
std::string drawGlyph(FT_Face face, int code, int ascent, Glyph& glyph) {
    char32_t u = arblex::cp437ToUnicode[code];
    FT_UInt index = FT_Get_Char_Index(face, u);
    char name[32];
    std::snprintf(name, sizeof name, "code %02Xh (U+%04X)", code, static_cast<unsigned>(u));
    if (index == 0) return std::string("no glyph for ") + name;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO))
        return std::string("FreeType cannot draw ") + name;
    FT_GlyphSlot slot = face->glyph;
    if (slot->advance.x >> 6 != cellWidth) return std::string("not 9 dots wide: ") + name;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.fill(0);
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        for (unsigned x = 0; x < bitmap.width; ++x) {
            if (!(bitmap.buffer[y * bitmap.pitch + x / 8] & (0x80 >> (x % 8)))) continue;
            int line = ascent - slot->bitmap_top + static_cast<int>(y);
            int dot = slot->bitmap_left + static_cast<int>(x);
            if (line < 0 || line >= cellHeight || dot < 0 || dot >= cellWidth)
                return std::string("outside the 9x16 cell: ") + name;
            glyph[line] |= static_cast<uint16_t>(0x100 >> dot);
        }
    }
    for (int line = 0; line < cellHeight; ++line) {
        bool ninth = glyph[line] & 1;
        bool wanted = repeatsEighthDot(code) && (glyph[line] & 2);
        if (ninth != wanted) return std::string("ninth column breaks the VGA's rule in ") + name;
    }
    return "";
}

std::string tableSource(const std::array<Glyph, 256>& glyphs, const char* fontPath) {
    std::string out = "// Generated at build time by arblex-fontgen from ";
    out += fontPath;
    out += ". Do not edit or commit.\n//\n";
    // The font's licence asks for its notice wherever the glyphs go.
    std::istringstream notice(arblex::fontNotice);
    for (std::string line; std::getline(notice, line);) out += "// " + line + "\n";
    out += "#include \"pc/text_raster/vga_font.h\"\n\n";
    out += "namespace arblex {\n\nextern const VgaFont builtInFontTable;\n";
    out += "const VgaFont builtInFontTable = {{{\n";
    for (int code = 0; code < 256; ++code) {
        out += "    {";
        for (int line = 0; line < cellHeight; ++line) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X,", (glyphs[code][line] >> 1) & 0xFF);
            out += hex;
        }
        char comment[16];
        std::snprintf(comment, sizeof comment, "},  // %02Xh\n", code);
        out += comment;
    }
    out += "}}};\n\n}  // namespace arblex\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: arblex-fontgen FONT.ttf OUT.cpp\n");
        return 2;
    }
    const char* fontPath = argv[1];
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, fontPath, 0, &face)) {
        std::fprintf(stderr, "arblex-fontgen: cannot open %s (Debian package fonts-pc)\n",
                     fontPath);
        return 1;
    }
    if (FT_Set_Pixel_Sizes(face, 0, cellHeight)) {
        std::fprintf(stderr, "arblex-fontgen: %s has no 16-pixel size\n", fontPath);
        return 1;
    }
    int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    std::array<Glyph, 256> glyphs{};
    for (int code = 0; code < 256; ++code) {
        std::string problem = drawGlyph(face, code, ascent, glyphs[code]);
        if (!problem.empty()) {
            std::fprintf(stderr, "arblex-fontgen: %s: %s\n", fontPath, problem.c_str());
            return 1;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << tableSource(glyphs, fontPath);
    out.close();
    if (!out) {
        std::fprintf(stderr, "arblex-fontgen: cannot write %s\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
