// What the window shows, read back from SDL's renderer: cells as the font and
// the DAC draw them, the picture's place and scale in the window, and fades
// painted one frame per retrace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "dos/dos_state.h"
#include "dos/keyboard.h"
#include "pc/text_raster/text_raster.h"
#include "pc/vga.h"
#include "program/scene.h"
#include "reader/palette.h"
#include "reader/screen.h"
#include "window_session.h"

namespace arblex {
namespace {

using namespace std::chrono_literals;

struct CellCase {
    const char* what;
    int row, column;
    uint8_t code, attribute;
};

const CellCase cellCases[] = {
    {"a letter, yellow on blue", 2, 3, 'A', 0x1E},
    {"a descender, black on grey", 2, 4, 'g', 0x70},
    {"a horizontal line joins across the ninth dot", 5, 10, 0xC4, 0x07},
    {"a corner joins to its right", 5, 11, 0xDA, 0x0A},
    {"a vertical line leaves the ninth dot blank", 5, 12, 0xB3, 0x0B},
    {"a shaded block, white on red", 8, 20, 0xB1, 0x4F},
    {"a full block in colour 6, which the DAC takes from entry 20", 8, 21, 0xDB, 0x06},
    {"bit 7, a bright background (iCE colours): white on light blue", 10, 30, 'i', 0x9F},
    {"the bottom right cell", 24, 79, 'Z', 0x0C},
};

// The DAC entry the attribute colour 1 shows is not the default one.
constexpr uint8_t changedBlue[3] = {10, 20, 30};
constexpr uint32_t changedBlueRgb = 0x285179;

void showCellCases() {
    for (const CellCase& c : cellCases) putCell(c.row, c.column, c.code, c.attribute);
    std::copy(changedBlue, changedBlue + 3, vga().dac + 3 * 1);
    setCursorShape(0xFFFF);
    readKey();
}

uint32_t expectedColour(uint8_t colour) {
    return dacColour(vga().dac, dacEntryOfColour(colour));
}

class WindowPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        WindowSession::useHeadlessDrivers();
        resetMachine();
        attachVga();
    }
    void TearDown() override { resetMachine(); }
};

TEST_F(WindowPicture, CellsAsTheFontAndTheDacDrawThem) {
    WindowSession session;
    PaintedFrame frame;
    const int status = session.run(showCellCases, [&](WindowSession& s) {
        ASSERT_TRUE(s.waitFor([](const PaintedFrame& f) { return f.cell(24, 79).code == 'Z'; }));
        frame = s.latest();
        s.press(SDLK_ESCAPE);  // ends the program; its screen stays
        std::this_thread::sleep_for(200ms);
        EXPECT_FALSE(s.returned()) << "the last screen stays until a key";
        s.press(SDLK_SPACE);
    });
    EXPECT_EQ(status, 0);
    ASSERT_EQ(frame.width, 720);
    ASSERT_EQ(frame.height, 400);
    const VgaFont& font = session.font();
    for (const CellCase& c : cellCases) {
        SCOPED_TRACE(c.what);
        const uint32_t foreground = expectedColour(c.attribute & 0x0F);
        const uint32_t background = expectedColour(c.attribute >> 4);
        const bool joins = c.code >= 0xC0 && c.code <= 0xDF;
        int wrong = 0;
        for (int line = 0; line < 16; ++line) {
            const uint8_t glyph = font.glyphs[c.code][line];
            for (int x = 0; x < 9; ++x) {
                const bool dot = x < 8 ? (glyph & (0x80 >> x)) != 0 : joins && (glyph & 1) != 0;
                const uint32_t seen = frame.pixel(c.column * 9 + x, c.row * 16 + line);
                wrong += seen != (dot ? foreground : background) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_EQ(expectedColour(1), changedBlueRgb) << "the changed DAC entry is used";
    EXPECT_EQ(frame.pixel(0, 0), 0x000000u);  // a blank cell, black on black
}

void showRedBlocks() {
    for (int row = 8; row < 17; ++row)
        for (int column = 30; column < 50; ++column) putCell(row, column, 0xDB, 0x0C);
    setCursorShape(0xFFFF);
    readKey();
}

// A wide window: the 4:3 picture in the middle, black on both sides, the
// cells stretched to it.
TEST_F(WindowPicture, TheMonitorShapeIsLetterboxedAndStretched) {
    WindowOptions options;
    options.width = 1200;
    options.height = 600;
    WindowSession session(options);
    PaintedFrame frame;
    session.run(showRedBlocks, [&](WindowSession& s) {
        ASSERT_TRUE(s.waitFor([](const PaintedFrame& f) { return f.width == 1200; }));
        frame = s.latest();
        s.close();
    });
    ASSERT_EQ(frame.height, 600);
    const uint32_t red = 0xFF5555;
    // The picture is 800x600 from x = 200: cell (12, 40) has its centre at
    // 720x400 pixel (364, 200), which lands at (200 + 364 * 800 / 720, 300).
    EXPECT_EQ(frame.pixel(200 + 364 * 800 / 720, 300), red);
    EXPECT_EQ(frame.pixel(100, 300), 0u);
    EXPECT_EQ(frame.pixel(1100, 300), 0u);
    // Cells are taller than wide: the red area is 20 cells (180 dots) wide and
    // 9 cells (144 dots) tall, stretched by 800/720 across and 600/400 down.
    int redAcross = 0, redDown = 0;
    for (int x = 0; x < 1200; ++x) redAcross += frame.pixel(x, 300) == red ? 1 : 0;
    for (int y = 0; y < 600; ++y) redDown += frame.pixel(604, y) == red ? 1 : 0;
    EXPECT_NEAR(redAcross, 180 * 800 / 720, 3);
    EXPECT_NEAR(redDown, 144 * 600 / 400, 3);
}

// Square pixels at twice the size: every dot a sharp 2x2 block.
TEST_F(WindowPicture, SquarePixelsScaleByWholeNumbers) {
    WindowOptions options = WindowSession::squarePixels();
    options.width = 1440;
    options.height = 800;
    WindowSession session(options);
    PaintedFrame frame;
    session.run(showCellCases, [&](WindowSession& s) {
        ASSERT_TRUE(s.waitFor([](const PaintedFrame& f) { return f.width == 1440; }));
        frame = s.latest();
        s.close();
    });
    const VgaFont& font = session.font();
    const CellCase& c = cellCases[0];
    int wrong = 0;
    for (int line = 0; line < 16; ++line)
        for (int x = 0; x < 8; ++x) {
            const bool dot = (font.glyphs[c.code][line] & (0x80 >> x)) != 0;
            const uint32_t want = dot ? 0xFFFF55u : changedBlueRgb;
            for (int d = 0; d < 4; ++d)
                wrong += frame.pixel((c.column * 9 + x) * 2 + d % 2,
                                     (c.row * 16 + line) * 2 + d / 2) != want
                             ? 1
                             : 0;
        }
    EXPECT_EQ(wrong, 0);
}

// F11 and Alt+Enter switch to the whole display and back; the picture follows.
TEST_F(WindowPicture, FullScreenTogglesAndThePictureFollows) {
    WindowSession session;
    session.run(showRedBlocks, [&](WindowSession& s) {
        ASSERT_TRUE(s.waitFor([](const PaintedFrame& f) { return f.width == 720; }));
        SDL_DisplayMode display{};
        ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &display), 0);
        s.press(SDLK_F11);
        EXPECT_TRUE(s.waitFor(
            [&](const PaintedFrame& f) { return f.width == display.w && f.height == display.h; }));
        s.press(SDLK_RETURN, KMOD_LALT);
        EXPECT_TRUE(s.waitFor([](const PaintedFrame& f) { return f.width == 720; }));
        s.close();
    });
}

TextScreen fullWhiteBlocks() {
    TextScreen screen{};
    for (int i = 0; i < 4000; i += 2) {
        screen.cells[i] = 0xDB;
        screen.cells[i + 1] = 0x0F;
    }
    return screen;
}

void fadeInWhite() {
    static const TextScreen white = fullWhiteBlocks();
    setCursorShape(0xFFFF);
    blackPalette();
    showScreen(white);
    for (uint8_t& byte : workingPalette.bytes) byte = 0;
    fadeIn(1, workingPalette, targetPalette);
    readKey();
}

// The same, marked as a fade as the driver marks its own.
void fadeInWhiteMarked() {
    static const TextScreen white = fullWhiteBlocks();
    setCursorShape(0xFFFF);
    blackPalette();
    showScreen(white);
    for (uint8_t& byte : workingPalette.bytes) byte = 0;
    fadeRunning = true;
    fadeIn(1, workingPalette, targetPalette);
    fadeRunning = false;
    readKey();
}

std::vector<uint32_t> withoutRepeats(const std::vector<uint32_t>& values) {
    std::vector<uint32_t> levels;
    for (const uint32_t v : values)
        if (levels.empty() || levels.back() != v) levels.push_back(v);
    return levels;
}

// Runs program in the window, keeping the level of white (entry 63) in every
// snapshot published and in the painted pictures, until both end on white.
void watchTheWhiteFade(WindowSession& session, void (*program)()) {
    constexpr uint32_t white = 0xFFFFFF;
    session.sampleOnly(4, 8);
    session.watchPublished(
        [](const DisplaySnapshot& s) { return dacColour(s.dac, dacEntryOfColour(0x0F)); });
    session.run(program, [&](WindowSession& s) {
        const auto guard = std::chrono::steady_clock::now() + 60s;
        auto endsWhite = [](const std::vector<uint32_t>& v) {
            return !v.empty() && v.back() == white;
        };
        while (!(endsWhite(s.publishedValues()) && endsWhite(s.samples())) &&
               std::chrono::steady_clock::now() < guard)
            std::this_thread::sleep_for(20ms);
        s.close();
    });
}

// Every step of the fade is published, one a retrace: white (entry 63) rises
// through all 64 levels from black to full. The painter may rightly pass over
// some under load; what it paints are levels of the fade, and it ends on white.
TEST_F(WindowPicture, AFadeIsSixtyThreeFramesFromBlackToThePalette) {
    constexpr uint32_t white = 0xFFFFFF;
    WindowSession session;
    watchTheWhiteFade(session, fadeInWhite);
    const std::vector<uint32_t> levels = withoutRepeats(session.publishedValues());
    ASSERT_EQ(levels.size(), 64u) << "black and 63 steps";
    for (uint32_t v = 0; v < 64; ++v) {
        const uint32_t eight = (v << 2) | (v >> 4);
        EXPECT_EQ(levels[v], eight << 16 | eight << 8 | eight) << v;
    }
    const std::vector<uint32_t> painted = withoutRepeats(session.samples());
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(painted.back(), white);
    auto next = levels.begin();
    for (const uint32_t p : painted) {
        next = std::find(next, levels.end(), p);
        ASSERT_NE(next, levels.end())
            << std::hex << p << " is no level of the fade, or out of order";
    }
}

// Asked for less motion, the window shows a fade's first step and then its
// last: the program still steps the palette 63 times (it ends on white, having
// waited a retrace before each step), the window never shows more than one
// level between black and white.
TEST_F(WindowPicture, LessMotionShowsAFadesFirstAndLastStepOnly) {
    constexpr uint32_t white = 0xFFFFFF, black = 0;
    setenv("ARBLEX_REDUCED_MOTION", "1", 1);
    WindowSession session;
    watchTheWhiteFade(session, fadeInWhiteMarked);
    unsetenv("ARBLEX_REDUCED_MOTION");
    for (const auto& [what, values] : {std::pair{"published", session.publishedValues()},
                                       std::pair{"painted", session.samples()}}) {
        const std::vector<uint32_t> levels = withoutRepeats(values);
        ASSERT_FALSE(levels.empty()) << what;
        EXPECT_EQ(levels.back(), white) << what;
        const auto between = std::count_if(levels.begin(), levels.end(),
                                           [](uint32_t v) { return v != black && v != white; });
        EXPECT_LE(between, 1) << what << ": " << levels.size() << " levels shown";
    }
}

}  // namespace
}  // namespace arblex
