// What a presenter reads of the virtual display: the text memory, the DAC and
// the cursor, and how the text mode turns an attribute colour into a DAC entry.
#pragma once
#include <cstdint>

namespace arblex {

constexpr int textMemoryBytes = 4000;  // 80x25 cells of character and attribute
constexpr int dacBytes = 768;          // 256 entries of red, green and blue

struct DisplaySnapshot {
    const uint8_t* textMemory;  // textMemoryBytes
    const uint8_t* dac;         // dacBytes, 6-bit components
    bool cursorVisible;
    uint8_t cursorRow;
    uint8_t cursorColumn;
};

// The attribute colour to DAC entry mapping of the VGA's text mode.
uint8_t dacEntryOfColour(uint8_t colour);
// 6-bit DAC components as 0xRRGGBB.
uint32_t dacColour(const uint8_t* dac, uint8_t entry);

}  // namespace arblex
