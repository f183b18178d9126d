/*
 * Runs the real menu against a fake display and a scripted keyboard, then checks what it leaves in
 * menuState and in text memory. FakeVga resets the machine, the article table is built and the
 * keys are queued before runMenu is called. A script without Enter or Esc leaves the menu waiting,
 * and that moment gives the captured screen.
 */
#include <gtest/gtest.h>

#include "content/article_table.h"
#include "fake_vga.h"
#include "reader/menu.h"
#include "scripted_keys.h"

namespace arblex {
namespace {

struct MenuCase {
    const char* name;
    std::vector<uint8_t> keys;  // ends with Enter or Esc
    // 255 after Esc, otherwise the chosen item, 0 to 12.
    uint16_t selection;
    uint16_t firstVisible;
};

void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuMoves : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuMoves, KeysGiveSelectionAndFirstVisible) {
    FakeVga vga;
    buildArticleTable();
    menuState = MenuState{};
    ScriptedKeys keys(GetParam().keys);
    runMenu();
    EXPECT_EQ(menuState.selection, GetParam().selection);
    EXPECT_EQ(menuState.firstVisible, GetParam().firstVisible);
    EXPECT_EQ(menuState.lastItem, 12);
}

// Four titles are visible, and the window moves when the selection would leave it: twelve Downs
// show 9 to 12, and four Ups then reach 8, which becomes the first visible.
const MenuCase menuCases[] = {
    {"escAtOnce", {27}, 255, 0},
    {"enterAtOnce", {13}, 0, 0},
    {"fourDowns", repeated(80, 4, {13}), 4, 1},
    {"twelveDowns", repeated(80, 12, {13}), 12, 9},
    {"downAtTheLastStays", repeated(80, 15, {13}), 12, 9},
    {"twelveDownsFourUps", repeated(80, 12, {72, 72, 72, 72, 13}), 8, 8},
    {"upAtTheFirstStays", {72, 72, 13}, 0, 0},
    {"lettersPAndHAreArrows", {'P', 'P', 'P', 'H', 13}, 2, 0},
    {"extendedDownIsZeroThenScanCode", {0, 80, 0, 80, 13}, 2, 0},
    {"otherKeysOnlyRedraw", {'x', 'q', 0, 59, 13}, 0, 0},
    {"escKeepsFirstVisible", repeated(80, 6, {27}), 255, 3},
};

INSTANTIATE_TEST_SUITE_P(Menu, MenuMoves, ::testing::ValuesIn(menuCases),
                         [](const auto& entry) { return std::string(entry.param.name); });

TEST(Menu, DrawsFourTitlesWithTheHighlight) {
    FakeVga vga;
    buildArticleTable();
    menuState = MenuState{};
    ScriptedKeys keys(repeated(80, 5, {}));  // then Esc at the wait
    runMenu();
    ASSERT_GE(keys.waits, 1);
    for (int line = 0; line < 4; ++line) {
        for (int k = 0; k < titleLength; ++k) {
            const uint8_t* cell = keys.screenAtWait + (15 + line) * 160 + (25 + k) * 2;
            EXPECT_EQ(cell[0], articleTable.title[2 + line][k]);
            EXPECT_EQ(cell[1], line == 3 ? 0x0F : 0x08) << "line " << line;
        }
    }
    // Nothing outside the four lines of 31 cells is written.
    EXPECT_EQ(keys.screenAtWait[15 * 160 + 24 * 2 + 1], 7);
    EXPECT_EQ(keys.screenAtWait[15 * 160 + 56 * 2 + 1], 7);
}

TEST(Menu, StateCarriesOverToTheNextVisit) {
    FakeVga vga;
    buildArticleTable();
    menuState = MenuState{};
    {
        // The block ends this script first: its destructor uninstalls the current waiter, which
        // would otherwise be the second script's.
        ScriptedKeys keys(repeated(80, 7, {13}));
        runMenu();
    }
    ScriptedKeys keys({});
    runMenu();                                                        // captures at once, then Esc
    EXPECT_EQ(keys.screenAtWait[(15 + 3) * 160 + 25 * 2 + 1], 0x0F);  // article 7 on line 3 of 4..7
    EXPECT_EQ(keys.screenAtWait[15 * 160 + 25 * 2], articleTable.title[4][0]);
}

}  // namespace
}  // namespace arblex
