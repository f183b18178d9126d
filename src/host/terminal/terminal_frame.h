// Paints the virtual text display into a terminal: only the cells that look
// different from what the terminal already shows, in the colours the
// terminal has, with rows that moved as a block scrolled by the terminal.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "host/terminal/cell_writer.h"
#include "host/terminal/colour_emitter.h"
#include "host/terminal/terminal_profile.h"
#include "pc/display_snapshot.h"

namespace arblex {

class TerminalFrame {
  public:
    TerminalFrame();  // 24-bit colour, no scrolling by the terminal
    explicit TerminalFrame(const TerminalProfile& profile);
    // Appends what brings the terminal up to date; nothing when nothing changed.
    void paint(const DisplaySnapshot& display, std::string& out);
    // The terminal's contents are unknown (cleared, resized): repaint everything.
    void invalidate();
    unsigned long scrollsSent() const { return scrollsSent_; }

  private:
    static constexpr int columns = 80;
    static constexpr int rows = 25;
    struct Cell {
        uint8_t glyph;  // 0: unknown, never equal to a real cell
        uint32_t foreground;
        uint32_t background;
        bool operator==(const Cell&) const = default;
    };
    using Cells = std::array<Cell, columns * rows>;
    struct ColourState {  // the terminal's current colours
        bool known = false;
        uint32_t foreground = 0;
        uint32_t background = 0;
    };
    void resolve(const DisplaySnapshot& display, Cells& next) const;
    void scrollByTerminal(const Cells& next, std::string& out);
    void hideCursor(std::string& out);
    bool showsInCurrentColours(const Cell& cell) const;
    void appendColours(const Cell& cell, std::string& out) const;
    void emitColours(const Cell& cell, std::string& out);
    void paintChanges(const Cells& next, std::string& out);
    void paintInOrder(const Cells& next, bool byColour, std::string& out);
    bool bridgeTo(const Cells& next, const std::array<bool, columns * rows>& pending,
                  CellWriter& writer, int row, int column);

    std::unique_ptr<ColourEmitter> emitter_;
    ScrollForm scroll_ = ScrollForm::none;
    const std::array<std::string, 256>* glyphs_;
    bool repeatGlyph_ = false;
    Cells shown_;
    ColourState colours_;
    bool painting_ = false;  // cells were written in this frame
    int cursorState_ = -1;   // -1 unknown, 0 hidden, 1 shown at cursorAt_
    int cursorAt_ = -1;
    unsigned long scrollsSent_ = 0;
};

}  // namespace arblex
