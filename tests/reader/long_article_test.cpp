// A kit issue's articles: the viewer pages through every size from its
// 22-row window to one 64,000-byte block (400 rows), giving for every size up
// to 31,040 bytes exactly what signed 16-bit comparisons give. Its own binary,
// since the pack it reads replaces the built-in issue for the process.
#include <gtest/gtest.h>

#include <cstring>

#include "content/issue_pack.h"
#include "content/stored_issue.h"
#include "fake_vga.h"
#include "reader/menu.h"
#include "reader/viewer.h"
#include "scripted_keys.h"

namespace arblex {
namespace {

constexpr uint8_t up = 72, down = 80, pageUp = 73, pageDown = 81;

// Article 0 of `rows` rows, each row's cells holding its number (low byte, then high).
void useArticleOf(int rows) {
    IssuePack pack;
    for (int i = 0; i < articleCount; ++i) {
        const int articleRows = i == 0 ? rows : 25;
        pack.sizes[static_cast<size_t>(i)] = static_cast<uint16_t>(articleRows * 160);
        for (int r = 0; r < articleRows; ++r) {
            for (int c = 0; c < 80; ++c) {
                pack.cells.push_back(static_cast<uint8_t>(r));
                pack.cells.push_back(static_cast<uint8_t>(r >> 8));
            }
        }
    }
    pack.cells.resize(pack.cells.size() + 8000, 7);
    usePackedIssue(std::move(pack));
    buildArticleTable();
}

struct Position {
    uint16_t scrollOffset, meterCells;
};

// The viewer's keys and meter as written for the built-in issue, with its
// signed 16-bit comparisons.
Position signed16Model(uint16_t size, const std::vector<uint8_t>& keys) {
    uint16_t offset = 0;
    for (uint8_t key : keys) {
        if (key == up && offset != 0) offset = static_cast<uint16_t>(offset - 160);
        if (key == down && static_cast<int16_t>(offset + 3520) < static_cast<int16_t>(size)) {
            offset = static_cast<uint16_t>(offset + 160);
        }
        if (key == pageDown) {
            offset = static_cast<int16_t>(offset + 5120) < static_cast<int16_t>(size)
                         ? static_cast<uint16_t>(offset + 1600)
                         : static_cast<uint16_t>(size - 3520);
        }
        if (key == pageUp && offset != 0) {
            const auto lowered = static_cast<uint16_t>(offset - 1600);
            offset = lowered >= offset ? 0 : lowered;
        }
    }
    const auto quotient = static_cast<uint16_t>(20u * (offset + 4000u) / size);
    return {offset, static_cast<uint16_t>(quotient > 20 ? 20 : quotient)};
}

Position view(const std::vector<uint8_t>& keys, uint8_t* screen = nullptr) {
    FakeVga vga;
    menuState.selection = 0;
    ScriptedKeys script(keys);
    runViewer();
    if (screen) std::memcpy(screen, script.screenAtWait, 4000);
    return {viewerState.scrollOffset, viewerState.meterCells};
}

TEST(LongArticles, EverySizeUpTo31040ScrollsAsWithSigned16BitComparisons) {
    const std::vector<std::vector<uint8_t>> scripts = {
        repeated(pageDown, 3, {down, down}), repeated(pageDown, 25, {up, pageUp}),
        repeated(down, 30, {pageDown, pageUp, pageUp}), repeated(down, 250)};
    for (int rows = 22; rows <= 194; ++rows) {
        useArticleOf(rows);
        for (const auto& keys : scripts) {
            const Position model = signed16Model(static_cast<uint16_t>(rows * 160), keys);
            const Position seen = view(keys);
            ASSERT_EQ(seen.scrollOffset, model.scrollOffset) << rows << " rows";
            ASSERT_EQ(seen.meterCells, model.meterCells) << rows << " rows";
        }
    }
}

TEST(LongArticles, FourHundredRowsPageToTheLastRowWithTheMeterFollowing) {
    useArticleOf(400);
    EXPECT_EQ(view({}).meterCells, 1);  // 80,000 / 64,000
    uint8_t screen[4000];
    const Position last = view(repeated(pageDown, 40), screen);
    EXPECT_EQ(last.scrollOffset, 64000 - 3520);
    EXPECT_EQ(last.meterCells, 20);
    EXPECT_EQ(screen[24 * 160], 399 & 0xFF);  // the last row on the last screen row
    EXPECT_EQ(screen[24 * 160 + 1], 399 >> 8);
    EXPECT_EQ(view(repeated(down, 420)).scrollOffset, 64000 - 3520);
    // Past 32,767 the offsets keep rising by a page: 21 pages down is 33,600.
    EXPECT_EQ(view(repeated(pageDown, 21)).scrollOffset, 33600);
    EXPECT_EQ(view(repeated(pageDown, 21)).meterCells, 11);  // 20 x 37,600 / 64,000
    EXPECT_EQ(view(repeated(pageDown, 40, repeated(pageUp, 38))).scrollOffset, 0);
}

}  // namespace
}  // namespace arblex
