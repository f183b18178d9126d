// What every emitter shares: the order changed cells go out in, the colours
// and cursor the terminal has now, scrolling by the terminal.
#include "host/terminal/terminal_emitter.h"

#include <algorithm>
#include <cstdint>

namespace arblex {

TerminalEmitter::TerminalEmitter(const TerminalProfile& profile, const GlyphTable& glyphs)
    : glyphs_(glyphs), scroll_(profile.scroll), repeatGlyph_(profile.repeatGlyph) {}

void TerminalEmitter::forget() {
    colours_.known = false;
    cursorState_ = -1;
}

void TerminalEmitter::hideCursor(std::string& out) {
    if (!painting_ && cursorState_ != 0) {
        out += "\x1b[?25l";  // no cursor flicker across the cells being painted
        cursorState_ = 0;
    }
    painting_ = true;
}

bool TerminalEmitter::showsInCurrentColours(const Cell& cell) const {
    return colours_.known && cell.background == colours_.background &&
           (cell.glyph == 32 || cell.foreground == colours_.foreground);
}

void TerminalEmitter::appendColours(const Cell& cell, std::string& out) const {
    bool foreground =
        !colours_.known || (cell.glyph != 32 && cell.foreground != colours_.foreground);
    bool background = !colours_.known || cell.background != colours_.background;
    if (!foreground && !background) return;
    out += "\x1b[";
    if (foreground) this->foreground(cell.foreground, out);
    if (foreground && background) out += ';';
    if (background) this->background(cell.background, out);
    out += 'm';
}

size_t TerminalEmitter::parameterLength(uint32_t value, bool asForeground) const {
    for (const ParameterLength& p : lengths_) {
        if (p.value == value && p.foreground == asForeground) return p.length;
    }
    std::string text;
    if (asForeground) {
        this->foreground(value, text);
    } else {
        this->background(value, text);
    }
    lengths_.push_back({value, asForeground, text.size()});
    return text.size();
}

size_t TerminalEmitter::coloursCost(const Cell& cell) const {
    bool foreground =
        !colours_.known || (cell.glyph != 32 && cell.foreground != colours_.foreground);
    bool background = !colours_.known || cell.background != colours_.background;
    if (!foreground && !background) return 0;
    return 3 + (foreground ? parameterLength(cell.foreground, true) : 0) +
           (foreground && background ? 1 : 0) +
           (background ? parameterLength(cell.background, false) : 0);
}

void TerminalEmitter::emitColours(const Cell& cell, std::string& out) {
    appendColours(cell, out);
    if (!colours_.known || cell.glyph != 32) colours_.foreground = cell.foreground;
    colours_.background = cell.background;
    colours_.known = true;
}

// The changed cells are painted in whichever order costs fewer bytes: row by
// row, or colour by colour (cheapest colour change first), where cells of one
// colour scattered between others cost one change and cursor moves instead of
// a change at each of them.
void TerminalEmitter::paintChanges(const Cells& next, const CellMask& changed, std::string& out) {
    hideCursor(out);
    const ColourState before = colours_;
    std::string byRows, byColours;
    paintInOrder(next, changed, false, byRows);
    const ColourState afterRows = colours_;
    colours_ = before;
    paintInOrder(next, changed, true, byColours);
    if (byRows.size() < byColours.size()) {
        out += byRows;
        colours_ = afterRows;
    } else {
        out += byColours;
    }
}

// Within a colour a gap is written over, when that is cheaper than moving,
// where its cells show in this colour already or are still to be painted.
// Colour order takes, round by round, the first pending cell whose colour
// change is the cheapest; cells are grouped by how they look, so a round
// weighs each look once instead of every cell.
void TerminalEmitter::paintInOrder(const Cells& next, const CellMask& changed, bool byColour,
                                   std::string& out) {
    CellMask pending = changed;
    int remaining = 0;
    for (bool p : pending) remaining += p;
    struct Look {
        Cell cell;
        std::vector<int> cells;  // in screen order
        size_t first = 0;        // cells before this one are painted
    };
    std::vector<Look> looks;
    if (byColour) {
        for (int i = 0; i < gridCells; ++i) {
            if (!pending[i]) continue;
            Cell look{static_cast<uint8_t>(next[i].glyph == 32 ? 32 : 1), next[i].foreground,
                      next[i].background};
            auto it = std::find_if(looks.begin(), looks.end(),
                                   [&](const Look& l) { return l.cell == look; });
            if (it == looks.end()) it = looks.insert(looks.end(), Look{look, {}, 0});
            it->cells.push_back(i);
        }
    }
    CellWriter writer(out, glyphs_, repeatGlyph_, gridColumns);
    while (remaining > 0) {
        if (byColour) {
            int chosen = -1;
            size_t cheapest = SIZE_MAX;
            for (Look& look : looks) {
                while (look.first < look.cells.size() && !pending[look.cells[look.first]])
                    ++look.first;
                if (look.first == look.cells.size()) continue;
                int at = look.cells[look.first];
                size_t cost = coloursCost(look.cell);
                if (cost < cheapest || (cost == cheapest && at < chosen)) {
                    cheapest = cost;
                    chosen = at;
                }
            }
            writer.flush();
            emitColours(next[chosen], out);
        }
        for (int index = 0; index < gridCells; ++index) {
            if (!pending[index]) continue;
            if (!showsInCurrentColours(next[index])) {
                if (byColour) continue;
                writer.flush();
                emitColours(next[index], out);
            }
            int row = index / gridColumns, column = index % gridColumns;
            if (!bridgeTo(next, pending, writer, row, column)) writer.moveTo(row, column);
            writer.put(next[index].glyph);
            pending[index] = false;
            --remaining;
        }
    }
    writer.flush();
}

// Writes the cells between the cursor and (row, column) when that costs less
// than moving there and leaves every cell as it should be; false otherwise.
bool TerminalEmitter::bridgeTo(const Cells& next, const CellMask& pending, CellWriter& writer,
                               int row, int column) {
    if (writer.row() != row || writer.column() < 0 || writer.column() > column) return false;
    uint8_t gap[gridColumns];
    int length = 0;
    for (int c = writer.column(); c < column; ++c) {
        const Cell& cell = next[row * gridColumns + c];
        if (pending[row * gridColumns + c]) {
            // Painted later in its own colour: any glyph will do meanwhile.
            uint8_t last = writer.lastGlyph();
            gap[length++] = repeatGlyph_ && last != 0 ? last : 32;
        } else if (showsInCurrentColours(cell)) {
            gap[length++] = cell.glyph;
        } else {
            return false;
        }
    }
    if (length == 0) return true;
    size_t target = next[row * gridColumns + column].glyph;
    if (writer.bridgeCost(gap, length, static_cast<uint8_t>(target)) >=
        writer.moveCost(row, column) + glyphs_.at(target).size()) {
        return false;
    }
    for (int k = 0; k < length; ++k) writer.put(gap[k]);
    return true;
}

// The rows that come into view are left to the diff that follows.
void TerminalEmitter::scroll(const ScrollMove& move, std::string& out) {
    hideCursor(out);
    // Rows scrolled in take the current background; past column 80 they keep the terminal's own.
    out += "\x1b[0m";
    colours_.known = false;
    out += "\x1b[";
    appendNumber(out, static_cast<unsigned>(move.top + 1));
    out += ';';
    appendNumber(out, static_cast<unsigned>(move.bottom + 1));
    out += 'r';
    auto count = static_cast<unsigned>(move.lines > 0 ? move.lines : -move.lines);
    if (scroll_ == ScrollForm::parameter) {
        out += "\x1b[";
        if (count > 1) appendNumber(out, count);
        out += move.lines > 0 ? 'S' : 'T';
    } else if (move.lines > 0) {
        appendCursorPosition(out, move.bottom, 0);
        out.append(count, '\n');
    } else {
        appendCursorPosition(out, move.top, 0);
        for (unsigned k = 0; k < count; ++k) out += "\x1bM";
    }
    out += "\x1b[r";  // the whole screen again, before anything else is drawn
}

void TerminalEmitter::placeCursor(bool visible, int row, int column, std::string& out) {
    int wantState = visible ? 1 : 0;
    int wantAt = row * gridColumns + column;
    if (wantState == 1 && (cursorState_ != 1 || cursorAt_ != wantAt || painting_)) {
        appendCursorPosition(out, row, column);
        out += "\x1b[?25h";
    } else if (wantState == 0 && cursorState_ != 0) {
        out += "\x1b[?25l";
    }
    cursorState_ = wantState;
    cursorAt_ = wantAt;
}

void appendBoldForBright(std::string& out, uint32_t index) {
    out += index < 8 ? "22;3" : "1;3";
    appendNumber(out, index & 7);
}

void AnsiColours::foreground(std::string& out, uint32_t index) const {
    if (boldForBright_) return appendBoldForBright(out, index);
    appendAnsiColour(out, index, true);
}

void AnsiColours::background(std::string& out, uint32_t index) const {
    if (!blinkForBright_) return appendAnsiColour(out, index, false);
    if (index >= 8) blinkSent_ = true;
    out += index >= 8 ? "5;4" : blinkSent_ ? "25;4" : "4";
    appendNumber(out, index & 7);
}

void appendAnsiColour(std::string& out, uint32_t index, bool foreground) {
    const uint32_t base = foreground ? 30 : 40;
    appendNumber(out, (index < 8 ? base : base + 60 - 8) + index);
}

}  // namespace arblex
