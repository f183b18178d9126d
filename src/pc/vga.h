// The VGA in 80x25 colour text mode: text memory at B800:0000, the 256-entry
// DAC behind its index and data ports, and Input Status #1 with the 70 Hz
// vertical retrace in bit 3. The video BIOS services that the program uses
// act on the same state.
#pragma once
#include <chrono>
#include <cstdint>

#include "pc/pc_state.h"
#include "pc/vga_state.h"

namespace arblex {

inline VgaState& vga() {
    return machine::pc.vga;
}
inline uint8_t* textMemory() {
    return machine::pc.vga.textMemory;
}

// Back to mode 3 as the BIOS leaves it (mode3State). The display starts in this state.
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
