// The VGA in 80x25 colour text mode: text memory at B800:0000, the 256-entry
// DAC behind its index and data ports, and Input Status #1 with the 70 Hz
// vertical retrace in bit 3. The video BIOS services that the program uses
// act on the same state.
#pragma once
#include <chrono>
#include <cstdint>

namespace arblex {

constexpr uint16_t dacReadIndexPort = 0x3C7;
constexpr uint16_t dacWriteIndexPort = 0x3C8;
constexpr uint16_t dacDataPort = 0x3C9;
constexpr uint16_t inputStatusPort = 0x3DA;
constexpr uint8_t retraceBit = 0x08;

constexpr int textMemoryBytes = 4000;

struct VgaState {
    uint8_t textMemory[textMemoryBytes];
    uint8_t dac[768];
    uint8_t writeIndex;
    uint8_t writeComponent;
    uint8_t readIndex;
    uint8_t readComponent;
    uint8_t cursorRow;
    uint8_t cursorColumn;
    bool cursorVisible;
};

VgaState& vga();
uint8_t* textMemory();

// The 64 EGA colours in entries 0-63 (the BIOS default for mode 3), black above.
void loadEgaColours(uint8_t* dac);

// Mode 3 as the BIOS leaves it: blank cells (32, 7), the default DAC, cursor
// visible at the top left. The display starts in this state.
void resetVga();
// Claims the DAC and status ports on the port bus.
void attachVga();

// The retrace signal: one frame every 1/70 s, the first millisecond of it in retrace.
constexpr auto framePeriod = std::chrono::nanoseconds(1'000'000'000 / 70);
constexpr auto retraceLength = std::chrono::microseconds(1000);
std::chrono::steady_clock::time_point nextRetraceStart(std::chrono::steady_clock::time_point t);

// Video BIOS.
void setCursorShape(uint16_t shape);  // FFFFh hides the cursor
void setVideoMode(uint8_t mode);      // only mode 3, 80x25 colour text
void setCursorPosition(uint8_t page, uint8_t row, uint8_t column);

}  // namespace arblex
