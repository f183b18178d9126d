// What changed between what the terminal shows and the next frame: the cells
// that differ, and a block of rows that moved as a whole. Says nothing about
// how the terminal is told; that is the emitter's business.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "host/terminal/scroll_detection.h"

namespace arblex {

constexpr int gridColumns = 80;
constexpr int gridRows = 25;
constexpr int gridCells = gridColumns * gridRows;

// A cell as this terminal shows it, its colours in the emitter's own values.
struct Cell {
    uint8_t glyph;  // 0: unknown, never equal to a real cell
    uint32_t foreground;
    uint32_t background;
    bool operator==(const Cell&) const = default;
};
using Cells = std::array<Cell, gridCells>;
using CellMask = std::array<bool, gridCells>;

class ScreenDamage {
  public:
    ScreenDamage() { forget(); }
    // The terminal's contents are unknown: every cell differs.
    void forget();
    const Cells& shown() const { return shown_; }
    // Rows that moved as a block towards next, when moving them saves enough.
    std::optional<ScrollMove> blockMove(const Cells& next) const;
    // The terminal moved the rows; those that came into view are unknown.
    void moved(const ScrollMove& move);
    // Marks the cells that differ; false when none does.
    bool changes(const Cells& next, CellMask& changed) const;
    // The terminal now shows next.
    void painted(const Cells& next) { shown_ = next; }

  private:
    Cells shown_;
};

}  // namespace arblex
