// Paints the virtual text display into a 24-bit-colour terminal: only the
// cells that look different from what the terminal already shows.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace arblex {

struct DisplaySnapshot {
    const uint8_t* textMemory;  // 4000 bytes
    const uint8_t* dac;         // 768 bytes, 6-bit components
    bool cursorVisible;
    uint8_t cursorRow;
    uint8_t cursorColumn;
};

// The attribute colour to DAC entry mapping of the VGA's text mode.
uint8_t dacEntryOfColour(uint8_t colour);
// 6-bit DAC components as 0xRRGGBB.
uint32_t dacColour(const uint8_t* dac, uint8_t entry);

class TerminalFrame {
  public:
    TerminalFrame();
    // Appends what brings the terminal up to date; nothing when nothing changed.
    void paint(const DisplaySnapshot& display, std::string& out);
    // The terminal's contents are unknown (cleared, resized): repaint everything.
    void invalidate();

  private:
    struct Cell {
        uint8_t glyph;
        uint32_t foreground;
        uint32_t background;
        bool operator==(const Cell&) const = default;
    };
    static Cell resolve(const DisplaySnapshot& display, const uint32_t* colours, int index);
    void emitColours(const Cell& cell, std::string& out);

    std::array<Cell, 2000> shown_;
    bool valid_ = false;
    bool coloursKnown_ = false;
    uint32_t foreground_ = 0;
    uint32_t background_ = 0;
    int cursorState_ = -1;  // -1 unknown, 0 hidden, 1 shown at cursorAt_
    int cursorAt_ = -1;
};

}  // namespace arblex
