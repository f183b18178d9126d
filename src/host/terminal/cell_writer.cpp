/*
 * Builds terminal output in a string while tracking where the cursor will be. put() holds back a
 * run of equal glyphs, and flush() writes it plainly or as one glyph and a repeat count. The cost
 * methods predict the bytes without writing, and moveTo() picks its sequence by comparing those
 * same figures. A change to what is written therefore needs the same change in its cost.
 */
#include "host/terminal/cell_writer.h"

#include <algorithm>
#include <charconv>

namespace arblex {
namespace {

// Good for values up to 999, which bounds the rows, columns and counts whose costs are right.
size_t digits(int value) {
    return value >= 100 ? 3 : value >= 10 ? 2 : 1;
}

// CSI n C, CSI n b and the like; a count of one is left out.
size_t countedCost(int count) {
    return 3 + (count > 1 ? digits(count) : 0);
}

void appendCounted(std::string& out, int count, char final) {
    out += "\x1b[";
    if (count > 1) appendNumber(out, static_cast<unsigned>(count));
    out += final;
}

}  // namespace

void appendNumber(std::string& out, unsigned value) {
    char digits[12];
    // Ten digits are the most a 32-bit value needs, so the buffer suffices; to_chars adds no
    // terminating zero, hence the end pointer.
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void appendCursorPosition(std::string& out, int row, int column) {
    out += "\x1b[";
    appendNumber(out, static_cast<unsigned>(row + 1));
    if (column > 0) {
        out += ';';
        appendNumber(out, static_cast<unsigned>(column + 1));
    }
    out += 'H';
}

// Keeps references, so the string and the glyph table must outlive the writer. The cursor starts
// unknown, which makes the first move absolute.
CellWriter::CellWriter(std::string& out, const std::array<std::string, 256>& glyphs, bool repeat,
                       int columns)
    : out_(out), glyphs_(glyphs), repeat_(repeat), columns_(columns) {}

// With a one-byte glyph, six in a row cost 6 bytes plainly but 1 + 4 with a repeat of five.
size_t CellWriter::runCost(uint8_t glyph, int count) const {
    size_t one = glyphs_[glyph].size();
    size_t plain = one * static_cast<size_t>(count);
    return repeat_ && count > 1 ? std::min(plain, one + countedCost(count - 1)) : plain;
}

// Carries on from the run held back, charging each glyph only what it adds to its run. The pass at
// k == count charges the target.
size_t CellWriter::bridgeCost(const uint8_t* glyphs, int count, uint8_t target) const {
    uint8_t glyph = glyph_;
    int held = count_;
    size_t cost = 0;
    for (int k = 0; k <= count; ++k) {
        uint8_t next = k < count ? glyphs[k] : target;
        if (held > 0 && next == glyph) {
            cost += runCost(glyph, held + 1) - runCost(glyph, held);
            ++held;
        } else {
            glyph = next;
            held = 1;
            cost += glyphs_[next].size();
        }
    }
    return cost;
}

size_t CellWriter::absoluteCost(int row, int column) {
    return 3 + digits(row + 1) + (column > 0 ? 1 + digits(column + 1) : 0);
}

size_t CellWriter::moveCost(int row, int column) const {
    if (column_ < 0) return absoluteCost(row, column);
    if (row == row_ && column == column_) return 0;
    size_t best = absoluteCost(row, column);
    // From the start of a row the cursor steps right; the start of this row is
    // a carriage return away, of the next a carriage return and a line feed.
    auto fromRowStart = [&](size_t reach) {
        return reach + (column > 0 ? countedCost(column) : 0);
    };
    if (row == row_) {
        if (column > column_) best = std::min(best, countedCost(column - column_));
        // From column 70 back to column 5 in row 3, a return and a step right take 1 + 4 bytes, an
        // absolute position 6.
        best = std::min(best, fromRowStart(1));
    } else if (row == row_ + 1) {
        if (column == column_) best = 1;  // a line feed
        best = std::min(best, fromRowStart(2));
    }
    return best;
}

void CellWriter::moveTo(int row, int column) {
    // The held glyphs belong before the move, and column_ already counts them.
    flush();
    size_t cost = moveCost(row, column);
    if (cost == 0) return;
    if (cost == absoluteCost(row, column)) {
        appendCursorPosition(out_, row, column);
    } else if (row == row_ && column > column_ && cost == countedCost(column - column_)) {
        appendCounted(out_, column - column_, 'C');
    } else if (row == row_ + 1 && column == column_ && cost == 1) {
        // Relies on a bare line feed keeping the column, so the output must reach the terminal
        // untranslated.
        out_ += '\n';
    } else {
        out_ += row == row_ ? "\r" : "\r\n";
        if (column > 0) appendCounted(out_, column, 'C');
    }
    row_ = row;
    column_ = column;
}

void CellWriter::put(uint8_t glyph) {
    if (count_ > 0 && glyph != glyph_) flush();
    glyph_ = glyph;
    ++count_;
    // At the last column the cursor stays put, or waits to wrap: unknown.
    column_ = column_ >= 0 && column_ + 1 < columns_ ? column_ + 1 : -1;
}

void CellWriter::flush() {
    if (count_ == 0) return;
    const std::string& one = glyphs_[glyph_];
    // The same choice as in runCost(); a tie goes to the plain glyphs. The repeat must directly
    // follow its glyph, as it repeats the last character written.
    if (repeat_ && count_ > 1 && one.size() + countedCost(count_ - 1) < one.size() * count_) {
        out_ += one;
        appendCounted(out_, count_ - 1, 'b');
    } else {
        for (int k = 0; k < count_; ++k) out_ += one;
    }
    count_ = 0;
}

}  // namespace arblex
