/*
 * Shows one article by copying 22 rows of its stored cells under a fixed header, then redraws
 * after every key until Esc. viewerState carries the position: scroll changes the offset,
 * drawMeter turns it into filled cells, and runViewer copies the window from it. Offsets are in
 * bytes, 160 to a row, and the header's 480 bytes plus the window's 3520 fill the 4000-byte screen
 * exactly.
 */
#include "reader/viewer.h"

#include <array>
#include <cstring>

#include "content/article_table.h"
#include "content/stored_issue.h"
#include "reader/keys.h"
#include "reader/menu.h"
#include "reader/screen.h"

namespace arblex {
namespace {

constexpr int meterRow = 1;
constexpr int meterFirstColumn = 57;
constexpr int meterLength = 20;
constexpr uint8_t meterAttribute = 0x4F;
constexpr uint8_t titleAttribute = 0x70;
constexpr uint16_t lineBytes = 160;
constexpr uint16_t pageBytes = 1600;

// Builds the three header rows as character and attribute pairs. The title area and the meter are
// only blanks here: runViewer and drawMeter write over them.
constexpr std::array<uint8_t, headerBytes> makeHeader() {
    std::array<uint8_t, headerBytes> h{};
    auto set = [&h](int row, int first, int last, uint8_t character, uint8_t attribute) {
        for (int c = first; c <= last; ++c) {
            h[static_cast<size_t>(row * 160 + c * 2)] = character;
            h[static_cast<size_t>(row * 160 + c * 2 + 1)] = attribute;
        }
    };
    set(0, 0, 78, 223, 0x7F);
    set(0, 79, 79, 0, 0x00);
    set(1, 0, 42, 32, 0x7F);
    const char* label = "Done-O-Meter";
    for (int k = 0; k < 12; ++k) set(1, 43 + k, 43 + k, static_cast<uint8_t>(label[k]), 0x70);
    set(1, 55, 55, 32, 0x70);
    set(1, 56, 56, 219, 0x0F);
    set(1, 57, 75, 32, 0x4F);
    set(1, 76, 76, 32, 0x70);
    set(1, 77, 77, '%', 0x70);
    set(1, 78, 78, 32, 0x70);
    set(1, 79, 79, 0, 0x00);
    set(2, 0, 78, 220, 0x78);
    set(2, 79, 79, 0, 0x00);
    return h;
}

// The offsets compared as 32-bit numbers: the same answers as signed 16-bit
// ones for every article up to 31,040 bytes (where no sum passes 32,767), and
// sound ones for a kit's articles of up to 64,000.
bool below(uint32_t offset, uint16_t size) {
    return offset < size;
}

void scroll(ViewerState& v, uint8_t code) {
    switch (code) {
        case key::up:
            if (v.scrollOffset != 0) v.scrollOffset -= lineBytes;
            break;
        case key::down:
            // Moves only while bytes remain below the window, so the copy in runViewer stays
            // inside the article.
            if (below(uint32_t{v.scrollOffset} + windowBytes, v.articleSize)) {
                v.scrollOffset += lineBytes;
            }
            break;
        case key::pageDown:
            if (below(uint32_t{v.scrollOffset} + windowBytes + pageBytes, v.articleSize)) {
                v.scrollOffset += pageBytes;
            } else {
                // Less than a page is left, so the window goes to the article's end: with 8000
                // bytes and offset 3200, 3200 + 3520 + 1600 is past the size and the offset
                // becomes 4480. Sizes must be whole rows, at least 22 of them, or later steps of
                // 160 would no longer meet offset 0.
                v.scrollOffset = static_cast<uint16_t>(v.articleSize - windowBytes);
            }
            break;
        case key::pageUp: {
            if (v.scrollOffset == 0) break;
            // Less than a page from the top, the 16-bit subtraction wraps to a larger number: 1440
            // - 1600 gives 65376, which the next line turns into 0.
            auto lowered = static_cast<uint16_t>(v.scrollOffset - pageBytes);
            v.scrollOffset = lowered >= v.scrollOffset ? 0 : lowered;
            break;
        }
        default:
            break;
    }
}

}  // namespace

ViewerState viewerState;
const std::array<uint8_t, headerBytes> headerTemplate = makeHeader();

void drawMeter() {
    ViewerState& v = viewerState;
    // 4000 is added to the offset, more than the window's 3520, so the end of an article always
    // fills the meter. For 8000 bytes, offset 0 gives 80000 / 8000 = 10 cells, and the last
    // offset, 4480, gives 21, cut to 20. The product needs 32 bits, and the size must not be zero.
    uint32_t product = 20u * (static_cast<uint32_t>(v.scrollOffset) + 4000u);
    auto quotient = static_cast<uint16_t>(product / v.articleSize);
    v.meterCells = quotient > meterLength ? meterLength : quotient;
    // All 20 cells are written each time, so the meter also shrinks when scrolling up.
    for (int k = 0; k < meterLength; ++k) {
        putCell(meterRow, meterFirstColumn + k, k < v.meterCells ? 219 : 32, meterAttribute);
    }
}

void runViewer() {
    ViewerState& v = viewerState;
    uint16_t article = menuState.selection;
    uint8_t* screen = visibleCells();
    std::memcpy(screen, headerTemplate.data(), headerBytes);
    const uint8_t* title = articleTable.title[article];
    for (int k = 0; k < titleLength; ++k) putCell(meterRow, k, title[k], titleAttribute);
    // Every visit starts at the top; the offset of the last article is not kept.
    v.scrollOffset = 0;
    v.articleSize = articleTable.size[article];
    const uint8_t* rows = articleData(articleTable.location[article]);
    for (;;) {
        drawMeter();
        std::memcpy(screen + headerBytes, rows + v.scrollOffset, windowBytes);
        uint8_t code = pollUntilKey();
        if (code == key::escape) {
            // runMenu expects its screen to be up already, as runProgram leaves it before the
            // first visit.
            showScreen(issueMenuScreen());
            return;
        }
        scroll(v, code);
    }
}

}  // namespace arblex
