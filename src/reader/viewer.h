// The article viewer: a three-row header with the title and the Done-O-Meter
// over a 22-row window that scrolls by line and by page.
#pragma once
#include <array>
#include <cstdint>

namespace arblex {

struct ViewerState {
    uint16_t scrollOffset;  // bytes from the article's first row to the window's
    uint16_t articleSize;
    uint16_t meterCells;  // filled meter cells last drawn, 1..20
};
extern ViewerState viewerState;

constexpr int headerBytes = 480;
constexpr int windowBytes = 3520;  // 22 rows
extern const std::array<uint8_t, headerBytes> headerTemplate;

// Shows article menuState.selection until Esc, then puts the menu screen back.
void runViewer();
void drawMeter();

}  // namespace arblex
