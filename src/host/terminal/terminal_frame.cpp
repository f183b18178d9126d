#include "host/terminal/terminal_frame.h"

#include <charconv>

#include "pc/cp437.h"

namespace arblex {
namespace {

constexpr int columns = 80;
constexpr int rows = 25;
// Rewriting a few unchanged cells is cheaper than a cursor move.
constexpr int gapWorthSkipping = 4;

const std::array<std::string, 256>& glyphs() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int i = 0; i < 256; ++i) t[i] = cp437Utf8(static_cast<uint8_t>(i));
        return t;
    }();
    return table;
}

void appendNumber(std::string& out, unsigned value) {
    char digits[12];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void appendRgb(std::string& out, const char* prefix, uint32_t rgb) {
    out += prefix;
    appendNumber(out, (rgb >> 16) & 0xFF);
    out += ';';
    appendNumber(out, (rgb >> 8) & 0xFF);
    out += ';';
    appendNumber(out, rgb & 0xFF);
    out += 'm';
}

void moveTo(std::string& out, int row, int column) {
    out += "\x1b[";
    appendNumber(out, static_cast<unsigned>(row + 1));
    out += ';';
    appendNumber(out, static_cast<unsigned>(column + 1));
    out += 'H';
}

bool isBlank(uint8_t glyph) {
    return glyph == 0 || glyph == 32 || glyph == 255;
}

}  // namespace

TerminalFrame::TerminalFrame() : shown_{} {}

void TerminalFrame::invalidate() {
    valid_ = false;
    coloursKnown_ = false;
    cursorState_ = -1;
}

TerminalFrame::Cell TerminalFrame::resolve(const DisplaySnapshot& display, const uint32_t* colours,
                                           int index) {
    uint8_t glyph = display.textMemory[index * 2];
    uint8_t attribute = display.textMemory[index * 2 + 1];
    Cell cell{glyph, colours[attribute & 15], colours[(attribute >> 4) & 7]};
    // A blank shows no foreground: all blanks of one background look alike.
    if (isBlank(glyph)) cell = Cell{32, cell.background, cell.background};
    return cell;
}

void TerminalFrame::emitColours(const Cell& cell, std::string& out) {
    bool blank = cell.glyph == 32;
    if (!coloursKnown_ || (!blank && cell.foreground != foreground_)) {
        appendRgb(out, "\x1b[38;2;", cell.foreground);
        foreground_ = cell.foreground;
    }
    if (!coloursKnown_ || cell.background != background_) {
        appendRgb(out, "\x1b[48;2;", cell.background);
        background_ = cell.background;
    }
    coloursKnown_ = true;
}

void TerminalFrame::paint(const DisplaySnapshot& display, std::string& out) {
    const auto& glyphTable = glyphs();
    uint32_t colours[16];
    for (uint8_t c = 0; c < 16; ++c) colours[c] = dacColour(display.dac, dacEntryOfColour(c));
    std::array<Cell, 2000> next;
    for (int i = 0; i < rows * columns; ++i) next[i] = resolve(display, colours, i);

    bool painted = false;
    for (int row = 0; row < rows; ++row) {
        int column = 0;
        while (column < columns) {
            int index = row * columns + column;
            if (valid_ && next[index] == shown_[index]) {
                ++column;
                continue;
            }
            // A run of changed cells, bridging short gaps of unchanged ones.
            int runEnd = column + 1;
            int lastChanged = column;
            while (runEnd < columns && runEnd - lastChanged <= gapWorthSkipping) {
                int k = row * columns + runEnd;
                if (!valid_ || !(next[k] == shown_[k])) lastChanged = runEnd;
                ++runEnd;
            }
            if (!painted && cursorState_ != 0) {
                out += "\x1b[?25l";  // no cursor flicker across the cells being painted
                cursorState_ = 0;
            }
            painted = true;
            moveTo(out, row, column);
            for (int c = column; c <= lastChanged; ++c) {
                const Cell& cell = next[row * columns + c];
                emitColours(cell, out);
                out += glyphTable[cell.glyph];
            }
            column = lastChanged + 1;
        }
    }
    shown_ = next;
    valid_ = true;

    int wantState = display.cursorVisible ? 1 : 0;
    int wantAt = display.cursorRow * columns + display.cursorColumn;
    if (wantState == 1 && (cursorState_ != 1 || cursorAt_ != wantAt || painted)) {
        moveTo(out, display.cursorRow, display.cursorColumn);
        out += "\x1b[?25h";
    } else if (wantState == 0 && cursorState_ != 0) {
        out += "\x1b[?25l";
    }
    cursorState_ = wantState;
    cursorAt_ = wantAt;
}

}  // namespace arblex
