#include "host/terminal/terminal_frame.h"

#include <cstdint>

#include "host/terminal/cell_writer.h"
#include "host/terminal/scroll_detection.h"
#include "pc/cp437.h"

namespace arblex {
namespace {

const std::array<std::string, 256>& utf8Glyphs() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int i = 0; i < 256; ++i) t[i] = cp437Utf8(static_cast<uint8_t>(i));
        return t;
    }();
    return table;
}

// The Linux console in its PC character mode shows every byte as its glyph
// except the few it always acts on (the screens use none of them):
// those are sent as blanks.
const std::array<std::string, 256>& consoleGlyphs() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int i = 0; i < 256; ++i) t[i] = std::string(1, static_cast<char>(i));
        for (int code : {0, 8, 10, 12, 13, 14, 15, 27, 155}) t[code].assign(1, ' ');
        return t;
    }();
    return table;
}

bool isBlank(uint8_t glyph) {
    return glyph == 0 || glyph == 32 || glyph == 255;
}

}  // namespace

TerminalFrame::TerminalFrame() : TerminalFrame(TerminalProfile{}) {}

TerminalFrame::TerminalFrame(const TerminalProfile& profile)
    : emitter_(makeColourEmitter(profile)),
      scroll_(profile.scroll),
      glyphs_(profile.cp437Bytes ? &consoleGlyphs() : &utf8Glyphs()),
      repeatGlyph_(profile.repeatGlyph) {
    invalidate();
}

void TerminalFrame::invalidate() {
    shown_.fill(Cell{0, 0, 0});
    colours_.known = false;
    cursorState_ = -1;
    emitter_->forget();
}

void TerminalFrame::resolve(const DisplaySnapshot& display, Cells& next) const {
    uint32_t foregrounds[16], backgrounds[8];
    emitter_->resolve(display.dac, foregrounds, backgrounds);
    for (int i = 0; i < rows * columns; ++i) {
        uint8_t glyph = display.textMemory[i * 2];
        uint8_t attribute = display.textMemory[i * 2 + 1];
        uint32_t background = backgrounds[(attribute >> 4) & 7];
        // A blank shows no foreground: all blanks of one background look alike.
        next[i] = isBlank(glyph) ? Cell{32, background, background}
                                 : Cell{glyph, foregrounds[attribute & 15], background};
    }
}

void TerminalFrame::hideCursor(std::string& out) {
    if (!painting_ && cursorState_ != 0) {
        out += "\x1b[?25l";  // no cursor flicker across the cells being painted
        cursorState_ = 0;
    }
    painting_ = true;
}

bool TerminalFrame::showsInCurrentColours(const Cell& cell) const {
    return colours_.known && cell.background == colours_.background &&
           (cell.glyph == 32 || cell.foreground == colours_.foreground);
}

void TerminalFrame::appendColours(const Cell& cell, std::string& out) const {
    bool foreground =
        !colours_.known || (cell.glyph != 32 && cell.foreground != colours_.foreground);
    bool background = !colours_.known || cell.background != colours_.background;
    if (!foreground && !background) return;
    out += "\x1b[";
    if (foreground) emitter_->foreground(cell.foreground, out);
    if (foreground && background) out += ';';
    if (background) emitter_->background(cell.background, out);
    out += 'm';
}

void TerminalFrame::emitColours(const Cell& cell, std::string& out) {
    appendColours(cell, out);
    if (!colours_.known || cell.glyph != 32) colours_.foreground = cell.foreground;
    colours_.background = cell.background;
    colours_.known = true;
}

// The changed cells are painted in whichever order costs fewer bytes: row by
// row, or colour by colour (cheapest colour change first), where cells of one
// colour scattered between others cost one change and cursor moves instead of
// a change at each of them.
void TerminalFrame::paintChanges(const Cells& next, std::string& out) {
    bool any = false;
    for (int i = 0; i < columns * rows && !any; ++i) any = !(next[i] == shown_[i]);
    if (!any) return;
    hideCursor(out);
    const ColourState before = colours_;
    std::string byRows, byColours;
    paintInOrder(next, false, byRows);
    const ColourState afterRows = colours_;
    colours_ = before;
    paintInOrder(next, true, byColours);
    if (byRows.size() < byColours.size()) {
        out += byRows;
        colours_ = afterRows;
    } else {
        out += byColours;
    }
}

// Within a colour a gap is written over, when that is cheaper than moving,
// where its cells show in this colour already or are still to be painted.
void TerminalFrame::paintInOrder(const Cells& next, bool byColour, std::string& out) {
    std::array<bool, columns * rows> pending;
    int remaining = 0;
    for (int i = 0; i < columns * rows; ++i) remaining += pending[i] = !(next[i] == shown_[i]);
    CellWriter writer(out, *glyphs_, repeatGlyph_, columns);
    std::string change;
    while (remaining > 0) {
        if (byColour) {
            int chosen = -1;
            size_t cheapest = SIZE_MAX;
            for (int i = 0; i < columns * rows && cheapest > 0; ++i) {
                if (!pending[i]) continue;
                change.clear();
                appendColours(next[i], change);
                if (change.size() < cheapest) cheapest = change.size(), chosen = i;
            }
            writer.flush();
            emitColours(next[chosen], out);
        }
        for (int index = 0; index < columns * rows; ++index) {
            if (!pending[index]) continue;
            if (!showsInCurrentColours(next[index])) {
                if (byColour) continue;
                writer.flush();
                emitColours(next[index], out);
            }
            int row = index / columns, column = index % columns;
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
bool TerminalFrame::bridgeTo(const Cells& next, const std::array<bool, columns * rows>& pending,
                             CellWriter& writer, int row, int column) {
    if (writer.row() != row || writer.column() < 0 || writer.column() > column) return false;
    uint8_t gap[columns];
    int length = 0;
    for (int c = writer.column(); c < column; ++c) {
        const Cell& cell = next[row * columns + c];
        if (pending[row * columns + c]) {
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
    size_t target = next[row * columns + column].glyph;
    if (writer.bridgeCost(gap, length, static_cast<uint8_t>(target)) >=
        writer.moveCost(row, column) + glyphs_->at(target).size()) {
        return false;
    }
    for (int k = 0; k < length; ++k) writer.put(gap[k]);
    return true;
}

// Rows that moved as a block are moved by the terminal inside a scroll
// region; the rows that came into view become unknown, so the diff below
// paints them, and paints anything the move did not account for.
void TerminalFrame::scrollByTerminal(const Cells& next, std::string& out) {
    uint64_t shownRows[rows], nextRows[rows];
    auto fingerprint = [](const Cell* row) {
        uint64_t h = 1469598103934665603ull;
        for (int c = 0; c < columns; ++c) {
            for (uint64_t v : {uint64_t{row[c].glyph}, uint64_t{row[c].foreground},
                               uint64_t{row[c].background}}) {
                h = (h ^ v) * 1099511628211ull;
            }
        }
        return h;
    };
    for (int r = 0; r < rows; ++r) {
        shownRows[r] = fingerprint(&shown_[r * columns]);
        nextRows[r] = fingerprint(&next[r * columns]);
    }
    auto move = findScroll(shownRows, nextRows, rows);
    if (!move) return;
    hideCursor(out);
    // Rows scrolled in take the current background; past column 80 they keep the terminal's own.
    out += "\x1b[0m";
    colours_.known = false;
    out += "\x1b[";
    appendNumber(out, static_cast<unsigned>(move->top + 1));
    out += ';';
    appendNumber(out, static_cast<unsigned>(move->bottom + 1));
    out += 'r';
    auto count = static_cast<unsigned>(move->lines > 0 ? move->lines : -move->lines);
    if (scroll_ == ScrollForm::parameter) {
        out += "\x1b[";
        if (count > 1) appendNumber(out, count);
        out += move->lines > 0 ? 'S' : 'T';
    } else if (move->lines > 0) {
        appendCursorPosition(out, move->bottom, 0);
        out.append(count, '\n');
    } else {
        appendCursorPosition(out, move->top, 0);
        for (unsigned k = 0; k < count; ++k) out += "\x1bM";
    }
    out += "\x1b[r";  // the whole screen again, before anything else is drawn

    Cells moved = shown_;
    for (int r = move->top; r <= move->bottom; ++r) {
        int from = r + move->lines;
        for (int c = 0; c < columns; ++c) {
            moved[r * columns + c] = from >= move->top && from <= move->bottom
                                         ? shown_[from * columns + c]
                                         : Cell{0, 0, 0};
        }
    }
    shown_ = moved;
    ++scrollsSent_;
}

void TerminalFrame::paint(const DisplaySnapshot& display, std::string& out) {
    Cells next;
    resolve(display, next);
    emitter_->paletteChanges(display.dac, out);
    painting_ = false;
    if (scroll_ != ScrollForm::none) scrollByTerminal(next, out);

    paintChanges(next, out);
    shown_ = next;

    int wantState = display.cursorVisible ? 1 : 0;
    int wantAt = display.cursorRow * columns + display.cursorColumn;
    if (wantState == 1 && (cursorState_ != 1 || cursorAt_ != wantAt || painting_)) {
        appendCursorPosition(out, display.cursorRow, display.cursorColumn);
        out += "\x1b[?25h";
    } else if (wantState == 0 && cursorState_ != 0) {
        out += "\x1b[?25l";
    }
    cursorState_ = wantState;
    cursorAt_ = wantAt;
}

}  // namespace arblex
