// The hands record: which cells open which title, the legend every host shows.
#include "program/hands.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace arblex {
namespace {

// The menu as drawn: four titles, the highlighted one white on black.
std::array<uint8_t, 4000> menuCells(int highlighted) {
    // Zeroed, so every cell outside the titles holds character 0 and attribute 0.
    std::array<uint8_t, 4000> cells{};
    const MenuTitles t = menuTitles();
    for (int line = 0; line < t.lines; ++line)
        for (int k = 0; k < t.length; ++k) {
            // Two bytes a cell, character then attribute, in rows of 80: row 2, column 5 is cell
            // 165, bytes 330 and 331. The 4000 bytes hold 25 rows.
            const int cell = (t.firstRow + line) * 80 + t.firstColumn + k;
            cells[cell * 2] = 'a';
            // A highlighted of -1 equals no line, so all titles get 0x08; the no-highlight case
            // relies on this.
            cells[cell * 2 + 1] = line == highlighted ? 0x0F : 0x08;
        }
    return cells;
}

TEST(Hands, AClickOnATitleMovesTheHighlightThereThenEnters) {
    const MenuTitles t = menuTitles();
    EXPECT_EQ(t.lines, 4);
    struct Case {
        const char* what;
        int highlighted, row, column;
        std::vector<uint8_t> keys;
    };
    const Case cases[] = {
        {"the highlighted title", 1, t.firstRow + 1, t.firstColumn, {13}},
        {"two below", 1, t.firstRow + 3, t.firstColumn + t.length - 1, {0, 80, 0, 80, 13}},
        {"one above", 1, t.firstRow, t.firstColumn + 5, {0, 72, 13}},
        {"left of the titles", 1, t.firstRow, t.firstColumn - 1, {}},
        {"right of the titles", 1, t.firstRow, t.firstColumn + t.length, {}},
        {"above the titles", 1, t.firstRow - 1, t.firstColumn, {}},
        {"below the titles", 1, t.firstRow + t.lines, t.firstColumn, {}},
        {"no highlight: not the menu as drawn", -1, t.firstRow, t.firstColumn, {}},
    };
    for (const Case& c : cases) {
        const auto cells = menuCells(c.highlighted);
        EXPECT_EQ(titleClickKeys(cells.data(), c.row, c.column), c.keys) << c.what;
    }
}

TEST(Hands, TheHintsAndTheLegendNameTheGestures) {
    EXPECT_STREQ(sceneHint(Scene::question, HandsHost::page), "y music, n silence");
    EXPECT_STRNE(sceneHint(Scene::closing, HandsHost::page),
                 sceneHint(Scene::closing, HandsHost::window))
        << "a page is reloaded, a window closed";
    std::string legend;
    // Keys and description are joined, so a gesture may be named in either.
    for (const LegendLine& line : readerLegend()) legend += std::string(line.keys) + line.what;
    for (const char* gesture : {"wheel", "tap", "swipe", "right button", "F1", "?"})
        EXPECT_NE(legend.find(gesture), std::string::npos) << gesture;
    EXPECT_EQ(wheelLines(Scene::viewer), 3);
    EXPECT_EQ(wheelLines(Scene::menu), 1);
    EXPECT_EQ(wheelLines(Scene::question), 0);
}

// Every screen of the built-in issue has its own words; a kit issue's lines
// fall back to "art" where they are missing or blank.
TEST(Hands, EachScreensArtHasADescription) {
    // The bound is inclusive: the closing screen needs words too.
    for (int screen = 0; screen <= closingScreenIndex; ++screen) {
        const std::string words = artDescription(screen);
        EXPECT_NE(words, "art") << screen;
        EXPECT_EQ(words.find('\n'), std::string::npos) << screen;
    }
    EXPECT_EQ(artDescription(closingScreenIndex + 1), "art");
    EXPECT_EQ(artDescription(-1), "art");
    useArtDescriptions("a red kite\r\n\n   \nthe fourth");
    EXPECT_EQ(artDescription(0), "a red kite");
    EXPECT_EQ(artDescription(1), "art");
    EXPECT_EQ(artDescription(2), "art");
    EXPECT_EQ(artDescription(3), "the fourth");
    EXPECT_EQ(artDescription(4), "art");
}

}  // namespace
}  // namespace arblex
