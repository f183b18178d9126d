// Paints the virtual text display into a 24-bit-colour terminal: only the
// cells that look different from what the terminal already shows.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "pc/display_snapshot.h"

namespace arblex {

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
