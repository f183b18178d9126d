// The picture emitters' streams decoded into pixels (libsixel's decoder for
// sixel, a small one for kitty) and compared with the window's own PNG of the
// same screen: every frame, scroll and fade lands on the window's pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "../../../bench/host/terminal/issue_screens.h"
#include "../../picture/png_reader.h"
#include "content/stored_screens.h"
#include "host/terminal/picture_frame.h"
#include "host/terminal/terminal_frame.h"
#include "pc/vga_state.h"
#include "picture/console_font.h"
#include "picture/text_picture.h"
#include "picture_decoder.h"
#include "reader/palette.h"
#include "test_folder.h"

namespace arblex {
namespace {

struct Screen {
    uint8_t text[textMemoryBytes];
    uint8_t dac[dacBytes];
    bool cursor = false;
    DisplaySnapshot snapshot() const { return {text, dac, cursor, 22, 0}; }
};

// Every glyph in every colour pair, line-graphics included, for the ninth dot.
Screen everyGlyph() {
    Screen s{};
    for (int k = 0; k < 2000; ++k) {
        s.text[k * 2] = static_cast<uint8_t>(k);
        s.text[k * 2 + 1] = static_cast<uint8_t>(k / 7 & 0x7f);
    }
    std::memcpy(s.dac, targetPalette.bytes, dacBytes);
    return s;
}

Screen stored(const TextScreen& screen) {
    Screen s{};
    std::memcpy(s.text, screen.cells, textMemoryBytes);
    std::memcpy(s.dac, targetPalette.bytes, dacBytes);
    return s;
}

const VgaFont& font() {
    static VgaFont f = [] {
        std::string error;
        std::optional<VgaFont> loaded = loadVgaFont(error);
        EXPECT_TRUE(loaded) << error;
        return loaded.value_or(VgaFont{});
    }();
    return f;
}

class PictureStreams : public ::testing::Test {
  protected:
    void SetUp() override { directory_ = makeTestFolder("arblex-picture"); }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    // The window's PNG of the screen at scale (its F12 picture), then every
    // pixel of the canvas's picture beside it, and black around it. Where the
    // text rows are laid on the terminal's rows, the PNG at 1 stands in, each
    // pixel taken from the nearest. The PNG has no cursor: with one, the
    // window's raster of the frame stands in.
    void expectWindowPicture(const test::PictureCanvas& canvas, const PictureArea& area,
                             const Screen& s, bool sixel) {
        ASSERT_EQ(canvas.error(), "");
        const PixelRect& p = area.layout.picture;
        const int scale = p.width == screenWidth * area.layout.scaleX &&
                                  p.height == screenHeight * area.layout.scaleY
                              ? area.layout.scaleX
                              : 1;
        test::PngPicture png;
        std::string error;
        const std::string path = (directory_ / "window.png").string();
        ASSERT_TRUE(writeTextPicture(path, font(), s.text, textRows, s.dac, scale, error)) << error;
        ASSERT_TRUE(test::readPng(path, png));
        ASSERT_EQ(png.width, screenWidth * scale);
        ASSERT_EQ(png.height, screenHeight * scale);
        std::vector<uint32_t> raster(screenWidth * screenHeight);
        rasterScreen(font(), s.snapshot(), 0, raster.data(), screenWidth);
        const TextColours colours = textColours(s.dac);
        long differing = 0;
        for (int y = 0; y < area.height; ++y) {
            for (int x = 0; x < area.width; ++x) {
                const bool inside = x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height;
                const int u = inside ? (x - p.x) * png.width / p.width : 0;
                const int v = inside ? (y - p.y) * png.height / p.height : 0;
                uint32_t want = 0;
                if (inside && s.cursor)
                    want = raster[v / scale * screenWidth + u / scale];
                else if (inside)
                    want = png.at(u, v);
                const int cx = x + area.column * area.cellWidth,
                          cy = y + area.row * area.cellHeight;
                if (sixel) {
                    // Sixel says colours in whole percents: the register is compared,
                    // and the register's colour to within that.
                    int index = canvas.indexAt(cx, cy);
                    differing += index < 0 || colours[index] != want;
                } else {
                    differing += canvas.at(cx, cy) != want;
                }
            }
        }
        EXPECT_EQ(differing, 0);
        // Around the area, black too: never the terminal's own background.
        long around = 0;
        const int left = area.column * area.cellWidth, top = area.row * area.cellHeight;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (x < left || x >= left + area.width || y < top || y >= top + area.height)
                    around += canvas.at(x, y) != 0;
        EXPECT_EQ(around, 0);
        if (sixel) {
            for (int c = 0; c < 16; ++c) {
                // Each channel within the 2.55 steps of one percent.
                for (int shift : {16, 8, 0}) {
                    int got = -1;
                    for (int y = 0; y < area.height && got < 0; y += 7)
                        for (int x = 0; x < area.width && got < 0; x += 3)
                            if (canvas.indexAt(x, y) == c) got = canvas.at(x, y) >> shift & 255;
                    if (got >= 0) {
                        EXPECT_NEAR(got, static_cast<int>(colours[c] >> shift & 255), 1);
                    }
                }
            }
        }
    }

    std::filesystem::path directory_;
};

struct Terminal {
    const char* name;
    PictureProtocol protocol;
    int cellWidth, cellHeight;
    bool lastRowScrolls = false;      // an image ending on the last row scrolls it, as in xterm
    int maxWidth = 0, maxHeight = 0;  // the largest image it takes
};

const Terminal terminals[] = {
    {"sixel, the VGA's own cells", PictureProtocol::sixel, 9, 16},
    {"sixel, cells of 11x22", PictureProtocol::sixel, 11, 22},
    {"kitty, the VGA's own cells", PictureProtocol::kitty, 9, 16},
    {"kitty, cells of 20x36: twice, letterboxed", PictureProtocol::kitty, 20, 36},
    {"sixel, cells of 20x36: rows on the cells", PictureProtocol::sixel, 20, 36},
    {"sixel, cells of 8x16: narrower than the VGA's", PictureProtocol::sixel, 8, 16},
    {"sixel at 11x22, scrolled by an image on the last row", PictureProtocol::sixel, 11, 22, true},
    {"sixel at 14x30 in images of 1000x1000 at most: centred", PictureProtocol::sixel, 14, 30, true,
     1000, 1000},
};

PictureChoice choiceFor(const Terminal& t) {
    PictureChoice c;
    c.protocol = t.protocol;
    c.cellWidth = t.cellWidth;
    c.cellHeight = t.cellHeight;
    c.maxWidth = t.maxWidth;
    c.maxHeight = t.maxHeight;
    return c;
}

// Where each terminal's picture lies: pixel for pixel where its rows are the
// terminal's rows (or for kitty, which places by pixel), else each text row a
// cell row at the monitor's 4:3; a terminal taking smaller images keeps whole
// multiples.
TEST(PictureAreas, SixelLaysTheTextRowsOnTheTerminalsRows) {
    struct Case {
        const char* name;
        PictureFit fit;
        int cellWidth, cellHeight, maxWidth, maxHeight;
        PixelRect picture;
        int column = 0;  // cells left of the area
    };
    const PictureFit sixel = PictureFit::rowsAreCells, kitty = PictureFit::wholeMultiple;
    const Case cases[] = {
        {"the VGA's cells", sixel, 9, 16, 0, 0, {0, 0, 720, 400}},
        {"twice the VGA's, wider", sixel, 20, 32, 0, 0, {80, 0, 1440, 800}},
        {"11x22: 9 a column is within a sixteenth of 4:3", sixel, 11, 22, 0, 0, {80, 0, 720, 550}},
        {"14x28: 12 a column", sixel, 14, 28, 0, 0, {80, 0, 960, 700}},
        {"20x36: 15 a column, not twice", sixel, 20, 36, 0, 0, {200, 0, 1200, 900}},
        {"10x20: never under the VGA's 9", sixel, 10, 20, 0, 0, {40, 0, 720, 500}},
        {"8x16: the ninth dot dropped, rows whole", sixel, 8, 16, 0, 0, {0, 0, 640, 400}},
        {"kitty at 11x22: pixel for pixel", kitty, 11, 22, 0, 0, {80, 75, 720, 400}},
        {"a smaller largest image: whole multiple", sixel, 11, 22, 0, 500, {80, 42, 720, 400}},
        {"xterm's largest, 1000 across, at 14x30: centred in whole cells",
         sixel,
         14,
         30,
         1000,
         1000,
         {17, 0, 960, 750},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureArea a =
            pictureArea(c.cellWidth, c.cellHeight, c.maxWidth, c.maxHeight, c.fit);
        EXPECT_EQ(a.layout.picture, c.picture);
        EXPECT_EQ(a.column, c.column);
        EXPECT_EQ(textRowsAreCellRows(a), c.picture.height == 25 * c.cellHeight);
    }
}

TEST_F(PictureStreams, EveryScreenScrollAndFadeIsTheWindowsPicture) {
    for (const Terminal& t : terminals) {
        SCOPED_TRACE(t.name);
        PictureFrame frame(choiceFor(t), font());
        const PictureArea& area = frame.area();
        test::PictureCanvas canvas(80 * t.cellWidth, 25 * t.cellHeight, t.cellWidth, t.cellHeight);
        if (t.lastRowScrolls) {
            frame.imagesOnTheLastRowScroll(true);
            canvas.scrollAfterImagesOnTheLastRow();
        }
        const bool sixel = t.protocol == PictureProtocol::sixel;
        auto show = [&](const Screen& s) {
            std::string out;
            frame.paint(s.snapshot(), out);
            canvas.feed(out);
            return out;
        };
        Screen s = everyGlyph();
        s.cursor = true;
        show(s);
        expectWindowPicture(canvas, area, s, sixel);

        // A scroll of rows 3-24 by one line, as the viewer does.
        std::memmove(s.text + 3 * 160, s.text + 4 * 160, 20 * 160);
        std::memset(s.text + 24 * 160, 0x1e, 160);
        const std::string scroll = show(s);
        expectWindowPicture(canvas, area, s, sixel);
        if (!sixel) {
            // The rows the terminal holds are placed again; only the new one
            // travels, and the two the cursor (row 22) moved between.
            size_t sent = 0;
            for (size_t at = 0; (at = scroll.find("a=t,", at)) != std::string::npos; ++at) ++sent;
            EXPECT_EQ(sent, 3u);
        }

        // One step of a fade: the palette, no cell.
        for (int k = 0; k < dacBytes; ++k) s.dac[k] = s.dac[k] > 20 ? s.dac[k] - 20 : 0;
        show(s);
        expectWindowPicture(canvas, area, s, sixel);

        // Nothing changed: nothing sent.
        EXPECT_EQ(show(s), "");
        // A real screen, then the picture is taken away.
        const Screen menu = stored(menuScreen);
        show(menu);
        expectWindowPicture(canvas, area, menu, sixel);
        canvas.feed(frame.removeImages());
        EXPECT_EQ(canvas.kittyImages(), 0);
        EXPECT_EQ(canvas.indexAt(area.width / 2, area.height / 2), -1);
    }
}

// A changed row goes alone (kitty) or in the one band of changed rows (sixel).
TEST_F(PictureStreams, AFrameSendsOnlyTheRowsThatChanged) {
    for (const Terminal& t : terminals) {
        SCOPED_TRACE(t.name);
        PictureFrame frame(choiceFor(t), font());
        Screen s = stored(menuScreen);
        std::string first, second;
        frame.paint(s.snapshot(), first);
        s.text[10 * 160 + 40] = 'X';
        s.text[12 * 160 + 40] = 'Y';
        frame.paint(s.snapshot(), second);
        test::PictureCanvas canvas(80 * t.cellWidth, 25 * t.cellHeight, t.cellWidth, t.cellHeight);
        canvas.feed(second);
        const int left = frame.area().column * t.cellWidth;
        if (t.protocol == PictureProtocol::kitty) {
            // The two text rows, each an image of its own, placed where it goes.
            EXPECT_EQ(canvas.kittyImages(), 2);
            EXPECT_EQ(canvas.kittyPlacements(), 2);
        } else {
            EXPECT_EQ(canvas.sixelImages(), 1);
            EXPECT_EQ(canvas.indexAt(left, 9 * t.cellHeight + t.cellHeight - 1), -1);
            EXPECT_NE(canvas.indexAt(left, 10 * t.cellHeight), -1);
            EXPECT_NE(canvas.indexAt(left, 13 * t.cellHeight - 1), -1);
            EXPECT_EQ(canvas.indexAt(left, 13 * t.cellHeight), -1);
        }
        EXPECT_LT(second.size() * 4, first.size());
    }
}

// The viewer down through article 9 a line at a time and back. The
// picture's text rows are the terminal's, so the terminal scrolls them inside
// its margins and only the rows still differing go: every frame is still the
// window's picture, in a twentieth of the bytes of the cells or less.
TEST_F(PictureStreams, SixelLetsTheTerminalScrollWhereItsRowsAreTheText) {
    struct Case {
        const char* name;
        int cellWidth, cellHeight;
        bool lastRowScrolls = false;
    };
    const Case cases[] = {{"the VGA's own cells", 9, 16},
                          {"cells of 20x32: twice, letterboxed across", 20, 32},
                          {"cells of 11x22: rows on the cells", 11, 22},
                          {"cells of 14x28: rows on the cells, 12 pixels a column", 14, 28},
                          {"11x22 where an image on the last row scrolls", 11, 22, true}};
    viewerAt(0);
    const int last = articleTable.size[article] - windowBytes;
    std::vector<VgaState> screens;
    for (int offset = 0;; offset += 160) {
        screens.push_back(viewerAt(static_cast<uint16_t>(std::min(offset, last))));
        if (offset >= last) break;
    }
    for (size_t k = screens.size() - 1; k-- > 0;) screens.push_back(screens[k]);
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        PictureChoice choice;
        choice.protocol = PictureProtocol::sixel;
        choice.cellWidth = t.cellWidth;
        choice.cellHeight = t.cellHeight;
        PictureFrame frame(choice, font());
        TerminalFrame cells(profileOf(ColourDepth::trueColour, ScrollForm::index, true));
        const PictureArea& area = frame.area();
        test::PictureCanvas canvas(area.width, area.height, t.cellWidth, t.cellHeight);
        if (t.lastRowScrolls) {
            frame.imagesOnTheLastRowScroll(true);
            canvas.scrollAfterImagesOnTheLastRow();
        }
        size_t pictureBytes = 0, cellBytes = 0;
        for (size_t k = 0; k < screens.size(); ++k) {
            std::string picture, cell;
            frame.paint(snapshotOf(screens[k]), picture);
            cells.paint(snapshotOf(screens[k]), cell);
            canvas.feed(picture);
            if (k > 0) pictureBytes += picture.size(), cellBytes += cell.size();
            // Each frame on the way down, and the way back in steps.
            if (k < screens.size() / 2 + 1 || k % 8 == 0 || k + 1 == screens.size()) {
                Screen s{};
                std::memcpy(s.text, screens[k].textMemory, textMemoryBytes);
                std::memcpy(s.dac, screens[k].dac, dacBytes);
                expectWindowPicture(canvas, area, s, true);
                if (HasFailure()) return;
            }
        }
        EXPECT_EQ(canvas.error(), "");
        EXPECT_EQ(canvas.scrolls(), frame.scrollsSent());
        // Every step but the turn scrolls (and each image on the last row is
        // scrolled back); all within 20x the cells' bytes.
        EXPECT_EQ(t.lastRowScrolls, canvas.lastRowScrolls() > 0);
        EXPECT_EQ(frame.scrollsSent(),
                  static_cast<int>(screens.size()) - 1 + canvas.lastRowScrolls());
        EXPECT_LE(pictureBytes, 20 * cellBytes);
    }
}

}  // namespace
}  // namespace arblex
