/*
 * Runs the real viewer on a chosen article and checks the scroll offset, the meter and the picture
 * in text memory. The article comes from menuState.selection, which is set after the table is
 * built and before runViewer. Keys come from a script, with Esc following when it runs dry, and
 * the captured screen is the one from just before that Esc. The last test calls drawMeter by
 * itself, with offsets and sizes set by hand.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "content/article_table.h"
#include "content/stored_screens.h"
#include "fake_vga.h"
#include "reader/menu.h"
#include "reader/viewer.h"
#include "scripted_keys.h"

namespace arblex {
namespace {

constexpr uint8_t up = 72, down = 80, pageUp = 73, pageDown = 81;

struct ScrollCase {
    const char* name;
    uint16_t article;
    std::vector<uint8_t> keys;  // the viewer's keys before Esc
    // In bytes, 160 to a row. A page is 1600, ten rows, and the offset stops at the article's size
    // less the window's 3520: in article 0 the sixth page down would give 9600 and lands on 8480.
    uint16_t scrollOffset;
    // The expected values agree with (offset + 4000) * 20 / size, rounded down and held at 20:
    // article 0 at offset 320 gives 86400 / 12000, so 7.
    uint16_t meterCells;
};

void PrintTo(const ScrollCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewerScroll : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ViewerScroll, KeysGiveScrollOffsetAndMeter) {
    FakeVga vga;
    buildArticleTable();
    menuState.selection = GetParam().article;
    ScriptedKeys keys(GetParam().keys);
    runViewer();
    EXPECT_EQ(viewerState.scrollOffset, GetParam().scrollOffset);
    EXPECT_EQ(viewerState.meterCells, GetParam().meterCells);
    EXPECT_EQ(std::memcmp(textMemory(), menuScreen.cells, 4000), 0);  // Esc restored the menu
}

// Article 0: 12000 bytes, last position 8480. Article 9: 19680, last 16160. Article 12: 4000, last
// 480.
const ScrollCase scrollCases[] = {
    {"topOfArticle0", 0, {}, 0, 6},
    {"lineUpAndPageUpAtTheTop", 0, {up, pageUp}, 0, 6},
    {"lineDownTwice", 0, {down, down}, 320, 7},
    {"pageUpFrom960GivesZero", 0, repeated(down, 6, {pageUp}), 0, 6},
    {"pageUpFrom3200", 0, {pageDown, pageDown, pageUp}, 1600, 9},
    {"fivePageDowns", 0, repeated(pageDown, 5), 8000, 20},
    {"pageDownLandsOnTheLastPosition", 0, repeated(pageDown, 6), 8480, 20},
    {"furtherPageDownsStay", 0, repeated(pageDown, 9), 8480, 20},
    {"lineDownStopsAtTheLastRow", 0, repeated(down, 60), 8480, 20},
    {"lettersActAsKeys", 0, {'P', 'Q', 'I', 'H'}, 0, 6},
    {"extendedPrefixAndOtherKeysOnlyRedraw", 0, {0, 59, 'x', 0, 81}, 1600, 9},
    {"article12PositionsAreFour", 12, repeated(down, 3), 480, 20},
    {"article12PageDownGoesStraightToTheEnd", 12, {pageDown}, 480, 20},
    {"article12LineDownStops", 12, repeated(down, 5), 480, 20},
    {"topOfArticle9", 9, {}, 0, 4},
    {"bottomOfArticle9", 9, repeated(pageDown, 20), 16160, 20},
    {"article9BackUp", 9, repeated(pageDown, 20, repeated(pageUp, 11)), 0, 4},
};

INSTANTIATE_TEST_SUITE_P(Viewer, ViewerScroll, ::testing::ValuesIn(scrollCases),
                         [](const auto& entry) { return std::string(entry.param.name); });

TEST(Viewer, DrawsHeaderTitleMeterAndWindow) {
    FakeVga vga;
    buildArticleTable();
    menuState.selection = 9;
    ScriptedKeys keys({down});
    runViewer();
    const uint8_t* s = keys.screenAtWait;
    // Row 0 and 2 as the template; the title over row 1 in black on grey.
    EXPECT_EQ(std::memcmp(s, headerTemplate.data(), 160), 0);
    EXPECT_EQ(std::memcmp(s + 320, headerTemplate.data() + 320, 160), 0);
    for (int k = 0; k < titleLength; ++k) {
        EXPECT_EQ(s[160 + k * 2], articleTable.title[9][k]);
        EXPECT_EQ(s[160 + k * 2 + 1], 0x70);
    }
    // Cells 31 to 56, between the title and the meter, keep the template's contents.
    EXPECT_EQ(std::memcmp(s + 160 + 62, headerTemplate.data() + 160 + 62, 2 * 26),
              0);  // to the meter
    for (int c = 57; c <= 76; ++c) {
        // One row down in article 9: 4160 * 20 / 19680 gives 4 cells of full block, the rest
        // blank.
        EXPECT_EQ(s[160 + c * 2], c < 57 + 4 ? 219 : 32) << c;
        EXPECT_EQ(s[160 + c * 2 + 1], 0x4F) << c;
    }
    EXPECT_EQ(s[160 + 77 * 2], '%');
    EXPECT_EQ(s[160 + 77 * 2 + 1], 0x70);
    const uint8_t* rows = articleData(articleTable.location[9]);
    // The window starts at row 3 and holds 22 rows; one Down puts the article's second row at its
    // top.
    EXPECT_EQ(std::memcmp(s + 480, rows + 160, 3520), 0);
}

TEST(Viewer, MeterNeverTouchesThePercentCell) {
    FakeVga vga;
    // drawMeter runs without the viewer here, so the header with its % has to be on the screen
    // first.
    std::memcpy(textMemory(), headerTemplate.data(), headerBytes);
    for (uint16_t size : {uint16_t{3520}, uint16_t{4000}, uint16_t{31040}}) {
        // Goes through each scroll position: one for 3520 bytes, four for 4000 and 173 for 31040.
        for (uint16_t offset = 0; offset + 3520 <= size;
             offset = static_cast<uint16_t>(offset + 160)) {
            viewerState.scrollOffset = offset;
            viewerState.articleSize = size;
            drawMeter();
            EXPECT_GE(viewerState.meterCells, 1);
            EXPECT_LE(viewerState.meterCells, 20);
            EXPECT_EQ(textMemory()[160 + 77 * 2], '%');
            EXPECT_EQ(textMemory()[160 + 76 * 2 + 1], 0x4F);
        }
    }
    viewerState.scrollOffset = 0;
    viewerState.articleSize = 31040;
    drawMeter();
    EXPECT_EQ(viewerState.meterCells, 2);  // 80000 / 31040
}

}  // namespace
}  // namespace arblex
