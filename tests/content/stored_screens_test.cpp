// The title and closing screens keep the regions the menu and the exit rely on.
#include "content/stored_screens.h"

#include <gtest/gtest.h>

#include <string>

#include "content/storage_blocks.h"

namespace arblex {
namespace {

// Reads single cells of the stored menu and exit screens and checks which areas are empty, which
// are drawn and where the names stand. The small helpers build on one another: character and
// attribute fetch the two bytes of a cell, and blank, text, visible and blockCharacters interpret
// them. Rows and columns count from 0, and no helper checks its range, so callers must stay on the
// screen.
uint8_t character(const TextScreen& screen, int row, int column) {
    return screen.cells[row * rowBytes + column * 2];
}

uint8_t attribute(const TextScreen& screen, int row, int column) {
    return screen.cells[row * rowBytes + column * 2 + 1];
}

// Stricter than having nothing to see: the space must also carry attribute 7, light grey on black.
// A space with attribute 15 is neither blank nor visible.
bool blank(const TextScreen& screen, int row, int column) {
    return character(screen, row, column) == 32 && attribute(screen, row, column) == 7;
}

std::string text(const TextScreen& screen, int row, int column, int length) {
    std::string out;
    for (int c = column; c < column + length; ++c)
        out += static_cast<char>(character(screen, row, c));
    return out;
}

// Something shows: a glyph, or a coloured background.
bool visible(const TextScreen& screen, int row, int column) {
    // The mask keeps background bits 4 to 6, so a space with attribute 0x17 counts as visible and
    // one with 0x0F does not.
    return character(screen, row, column) != 32 || (attribute(screen, row, column) & 0x70) != 0;
}

int blockCharacters(const TextScreen& screen, int firstRow, int lastRow) {
    int count = 0;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < screenColumns; ++column) {
            uint8_t c = character(screen, row, column);
            // In code page 437, 176 to 178 are the shades and 219 to 223 the full and half blocks.
            count += (c >= 176 && c <= 178) || (c >= 219 && c <= 223);
        }
    }
    return count;
}

TEST(StoredScreens, LieInTheLastBlockAfterArticle12) {
    // Comparing addresses proves that the screen is the block's own bytes, not a copy. The exit
    // screen follows 4000 bytes later.
    EXPECT_EQ(&menuScreen.cells[0], storageBlocks[3].bytes + 22880);
    EXPECT_EQ(&exitScreen.cells[0], storageBlocks[3].bytes + 26880);
}

TEST(MenuScreen, InteriorIsBlankForTheMenuLines) {
    // These 6 rows of 43 columns are exactly the space enclosed by the pillars and borders checked
    // in the next test.
    for (int row = 14; row <= 19; ++row) {
        for (int column = 18; column <= 60; ++column) {
            EXPECT_TRUE(blank(menuScreen, row, column)) << row << "," << column;
        }
    }
}

TEST(MenuScreen, FramePillarsAndBordersAreDrawn) {
    for (int row = 14; row <= 19; ++row) {
        for (int column : {15, 16, 17, 61, 62, 63}) {
            EXPECT_TRUE(visible(menuScreen, row, column)) << row << "," << column;
        }
    }
    for (int row : {12, 13, 20, 21}) {
        for (int column = 18; column <= 60; ++column) {
            EXPECT_TRUE(visible(menuScreen, row, column)) << row << "," << column;
        }
    }
}

TEST(MenuScreen, RuleCreditsAndBlankFoot) {
    // The 12 characters are centred: 34 columns remain on each side.
    EXPECT_EQ(text(menuScreen, 10, 34, 12), "ANSI REVIEWS");
    EXPECT_TRUE(visible(menuScreen, 10, 0));
    EXPECT_TRUE(visible(menuScreen, 10, 79));
    EXPECT_NE(text(menuScreen, 11, 0, 40).find("Nullstep"), std::string::npos);
    EXPECT_NE(text(menuScreen, 11, 40, 40).find("Ragweed"), std::string::npos);
    EXPECT_NE(text(menuScreen, 12, 64, 16).find("Tin Halo"), std::string::npos);
    // The ten rows hold 800 cells, so more than a quarter must be block graphics.
    EXPECT_GT(blockCharacters(menuScreen, 0, 9), 200);
    for (int row = 23; row <= 24; ++row) {
        for (int column = 0; column < 80; ++column) EXPECT_TRUE(blank(menuScreen, row, column));
    }
}

TEST(ExitScreen, CreditsBelowTheLogoAndBlankRowsFrom19) {
    EXPECT_GT(blockCharacters(exitScreen, 0, 9), 200);
    std::string credits;
    // Joining the nine rows lets a name stand on whichever of them the layout uses.
    for (int row = 10; row <= 18; ++row) credits += text(exitScreen, row, 0, 80);
    for (const char* name : {"Nullstep", "Ragweed", "Tin Halo", "Marrow", "Sable Joe"}) {
        EXPECT_NE(credits.find(name), std::string::npos) << name;
    }
    for (int row = 19; row <= 24; ++row) {
        for (int column = 0; column < 80; ++column) {
            EXPECT_TRUE(blank(exitScreen, row, column)) << row << "," << column;
        }
    }
}

}  // namespace
}  // namespace arblex
