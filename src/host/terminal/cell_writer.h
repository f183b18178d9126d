// Writes glyphs and cursor moves in their fewest bytes: runs of one glyph as
// the glyph and a repeat count where the terminal has it, and each move as the
// cheapest of an absolute position, a step right, a carriage return or a line
// feed from where the cursor is.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace arblex {

void appendNumber(std::string& out, unsigned value);

// CSI row;column H, zero-based; the column left out when it is the first.
void appendCursorPosition(std::string& out, int row, int column);

class CellWriter {
  public:
    CellWriter(std::string& out, const std::array<std::string, 256>& glyphs, bool repeat,
               int columns);
    // Bytes a move from the cursor to (row, column) costs.
    size_t moveCost(int row, int column) const;
    // Bytes one more glyph adds to what is being written.
    // Bytes writing these glyphs and then target adds.
    size_t bridgeCost(const uint8_t* glyphs, int count, uint8_t target) const;
    void moveTo(int row, int column);
    void put(uint8_t glyph);
    // Writes the glyphs held back for a repeat; before anything but a glyph.
    void flush();
    int row() const { return row_; }
    int column() const { return column_; }  // -1 when unknown
    uint8_t lastGlyph() const { return count_ > 0 ? glyph_ : 0; }

  private:
    size_t runCost(uint8_t glyph, int count) const;
    static size_t absoluteCost(int row, int column);
    std::string& out_;
    const std::array<std::string, 256>& glyphs_;
    bool repeat_;
    int columns_;
    int row_ = -1, column_ = -1;  // where the next glyph lands, when known
    uint8_t glyph_ = 0;
    int count_ = 0;  // glyphs held back, all glyph_
};

}  // namespace arblex
