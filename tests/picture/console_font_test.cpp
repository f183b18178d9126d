/*
 * Writes small PSF1 font files, plain and gzipped, and reads them back as 256 glyphs in code page
 * order. Each fixture glyph is filled with its own number, so a loaded glyph tells which glyph of
 * the file went to its code. The tests cover files with and without a Unicode table, refusals and
 * their messages, and the choice between a built-in font and a file.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "picture/console_font.h"
#include "test_folder.h"

namespace arblex {
namespace {

// A PSF1 font of 256 8x16 glyphs: glyph g is 16 bytes of g, so a code's glyph
// number can be read off any of its lines.
struct PsfFixture {
    uint8_t mode = 0;
    uint8_t lines = 16;
    // A value below the full length drops the tail, for a file that ends early.
    size_t cutTo = SIZE_MAX;
    std::vector<std::vector<uint16_t>> table;  // per glyph, up to 256

    // The header is two magic bytes, the mode and the glyph height; the glyphs follow, then the
    // table. A table list is a run of little-endian 16-bit values closed by FFFFh. PSF1 has one
    // list per glyph, so once the table is non-empty the glyphs past its end get an empty list.
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> b = {0x36, 0x04, mode, lines};
        for (int g = 0; g < 256; ++g) b.insert(b.end(), lines, static_cast<uint8_t>(g));
        for (int g = 0; g < 256; ++g) {
            if (g < static_cast<int>(table.size()))
                for (uint16_t u : table[g]) b.push_back(u & 0xFF), b.push_back(u >> 8);
            if (!table.empty()) b.push_back(0xFF), b.push_back(0xFF);
        }
        if (b.size() > cutTo) b.resize(cutTo);
        return b;
    }
    std::string write(const std::string& name, bool gzip = false) const {
        std::string path = tempPath(name);
        std::vector<uint8_t> b = bytes();
        if (gzip) {
            gzFile f = gzopen(path.c_str(), "wb");
            gzwrite(f, b.data(), static_cast<unsigned>(b.size()));
            gzclose(f);
        } else {
            // The temporary stream closes at the end of the statement, so the file is complete
            // before its path is returned.
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(b.data()), b.size());
        }
        return path;
    }
};

int glyphNumber(const VgaFont& font, int code) {
    return font.glyphs[code][0];
}

TEST(ConsoleFont, WithoutATableGlyphsAreInCodePageOrder) {
    for (bool gzip : {false, true}) {
        std::string error;
        std::optional<VgaFont> font = readConsoleFont(PsfFixture{}.write("plain.psf", gzip), error);
        ASSERT_TRUE(font) << error;
        for (int code = 0; code < 256; ++code) ASSERT_EQ(glyphNumber(*font, code), code);
    }
}

TEST(ConsoleFont, UnicodeTableArrangesGlyphsByCodePage437) {
    PsfFixture psf;
    // This mode bit says that a Unicode table follows the glyphs.
    psf.mode = 0x02;
    psf.table.resize(4);
    psf.table[0] = {0x2588};                          // full block, code DBh
    psf.table[1] = {0x0041, 0x0391};                  // 'A' and Greek Alpha share a glyph
    // FFFEh starts a sequence of combined characters, and the values after it do not name the
    // glyph by themselves. 'B' therefore falls back to glyph 66 instead of taking glyph 2.
    psf.table[2] = {0xFFFE, 0x0042, 0x0301};          // only a sequence: 'B' is not this glyph
    psf.table[3] = {0x2554, 0xFFFE, 0x0043, 0x0300};  // code C9h, then a sequence
    std::string error;
    std::optional<VgaFont> font = readConsoleFont(psf.write("table.psf.gz", true), error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(glyphNumber(*font, 0xDB), 0);
    EXPECT_EQ(glyphNumber(*font, 'A'), 1);
    EXPECT_EQ(glyphNumber(*font, 'B'), 'B');  // unlisted: its own position
    EXPECT_EQ(glyphNumber(*font, 'C'), 'C');
    EXPECT_EQ(glyphNumber(*font, 0xC9), 3);
}

TEST(ConsoleFont, RefusesWhatItCannotUse) {
    PsfFixture badMagic, shortGlyphs, cut;
    shortGlyphs.lines = 8;
    // Header and 255 glyphs make 4084 bytes, one glyph short of the 4100 that a font without a
    // table has.
    cut.cutTo = 4 + 255 * 16;
    struct Case {
        const char* name;
        std::string path;
        const char* says;
    } cases[] = {
        {"missing file", ::testing::TempDir() + "no-such-font.psf", "cannot read"},
        {"8-line glyphs", shortGlyphs.write("short.psf"), "16 scan lines"},
        {"cut short", cut.write("cut.psf"), "cut short"},
    };
    {
        // The fixture has no field for the magic, so the first byte is changed after the bytes are
        // built.
        std::vector<uint8_t> b = badMagic.bytes();
        b[0] = 0x72;
        std::string path = tempPath("psf2.psf");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), b.size());
        std::string error;
        EXPECT_FALSE(readConsoleFont(path, error));
        EXPECT_NE(error.find("not a PSF1"), std::string::npos) << error;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(readConsoleFont(c.path, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // The message must name the refused file as well as the reason.
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
}

TEST(ConsoleFont, StandsInOnlyWhenTheBuildHasNoFont) {
    VgaFont builtIn{};
    // The fixture holds 65 at this place, so 5Ah tells that the built-in font was chosen.
    builtIn.glyphs[65][0] = 0x5A;
    std::string error;
    std::string fixture = PsfFixture{}.write("fallback.psf");
    EXPECT_EQ(chooseVgaFont(&builtIn, fixture, error)->glyphs[65][0], 0x5A);
    EXPECT_EQ(chooseVgaFont(nullptr, fixture, error)->glyphs[65][0], 65);

    EXPECT_FALSE(chooseVgaFont(nullptr, ::testing::TempDir() + "gone.psf.gz", error));
    EXPECT_NE(error.find("fonts-pc"), std::string::npos) << error;
    EXPECT_NE(error.find("console-data"), std::string::npos) << error;
}

TEST(ConsoleFont, ReadsTheSystemConsoleFont) {
    std::string error;
    std::optional<VgaFont> font = readConsoleFont(consoleFallbackFont, error);
    if (!font) GTEST_SKIP() << error;
    // The installed font can differ between systems, so only coarse features are checked: a solid
    // full block, an 'A' with more than six lines in use, and two codes that differ.
    for (uint8_t line : font->glyphs[0xDB]) EXPECT_EQ(line, 0xFF);
    int lit = 0;
    for (uint8_t line : font->glyphs['A']) lit += line != 0;
    EXPECT_GT(lit, 6);
    EXPECT_NE(font->glyphs[1], font->glyphs[2]);
}

}  // namespace
}  // namespace arblex
