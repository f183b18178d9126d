#include "host/terminal/terminal_frame.h"

#include "host/terminal/scroll_detection.h"
#include "pc/cp437.h"

namespace arblex {
namespace {

// Rewriting a few unchanged cells is cheaper than a cursor move.
constexpr int gapWorthSkipping = 4;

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

void moveTo(std::string& out, int row, int column) {
    out += "\x1b[";
    appendNumber(out, static_cast<unsigned>(row + 1));
    if (column > 0) {
        out += ';';
        appendNumber(out, static_cast<unsigned>(column + 1));
    }
    out += 'H';
}

bool isBlank(uint8_t glyph) {
    return glyph == 0 || glyph == 32 || glyph == 255;
}

}  // namespace

TerminalFrame::TerminalFrame() : TerminalFrame(TerminalProfile{}) {}

TerminalFrame::TerminalFrame(const TerminalProfile& profile)
    : emitter_(makeColourEmitter(profile)),
      scroll_(profile.scroll),
      glyphs_(profile.cp437Bytes ? &consoleGlyphs() : &utf8Glyphs()) {
    invalidate();
}

void TerminalFrame::invalidate() {
    shown_.fill(Cell{0, 0, 0});
    coloursKnown_ = false;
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

void TerminalFrame::emitColours(const Cell& cell, std::string& out) {
    bool blank = cell.glyph == 32;
    bool foreground = !coloursKnown_ || (!blank && cell.foreground != foreground_);
    bool background = !coloursKnown_ || cell.background != background_;
    if (!foreground && !background) return;
    out += "\x1b[";
    if (foreground) emitter_->foreground(cell.foreground, out);
    if (foreground && background) out += ';';
    if (background) emitter_->background(cell.background, out);
    out += 'm';
    if (foreground) foreground_ = cell.foreground;
    background_ = cell.background;
    coloursKnown_ = true;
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
    coloursKnown_ = false;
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
        moveTo(out, move->bottom, 0);
        out.append(count, '\n');
    } else {
        moveTo(out, move->top, 0);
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
    const auto& glyphTable = *glyphs_;
    Cells next;
    resolve(display, next);
    emitter_->paletteChanges(display.dac, out);
    painting_ = false;
    if (scroll_ != ScrollForm::none) scrollByTerminal(next, out);

    for (int row = 0; row < rows; ++row) {
        int column = 0;
        while (column < columns) {
            int index = row * columns + column;
            if (next[index] == shown_[index]) {
                ++column;
                continue;
            }
            // A run of changed cells, bridging short gaps of unchanged ones.
            int runEnd = column + 1;
            int lastChanged = column;
            while (runEnd < columns && runEnd - lastChanged <= gapWorthSkipping) {
                int k = row * columns + runEnd;
                if (!(next[k] == shown_[k])) lastChanged = runEnd;
                ++runEnd;
            }
            hideCursor(out);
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

    int wantState = display.cursorVisible ? 1 : 0;
    int wantAt = display.cursorRow * columns + display.cursorColumn;
    if (wantState == 1 && (cursorState_ != 1 || cursorAt_ != wantAt || painting_)) {
        moveTo(out, display.cursorRow, display.cursorColumn);
        out += "\x1b[?25h";
    } else if (wantState == 0 && cursorState_ != 0) {
        out += "\x1b[?25l";
    }
    cursorState_ = wantState;
    cursorAt_ = wantAt;
}

}  // namespace arblex
