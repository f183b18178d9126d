#include "host/terminal/terminal_frame.h"

#include <cstdint>

namespace arblex {
namespace {

bool isBlank(uint8_t glyph) {
    return glyph == 0 || glyph == 32 || glyph == 255;
}

}  // namespace

TerminalFrame::TerminalFrame() : TerminalFrame(TerminalProfile{}) {}

TerminalFrame::TerminalFrame(const TerminalProfile& profile)
    : emitter_(makeTerminalEmitter(profile)) {
    invalidate();
}

void TerminalFrame::invalidate() {
    damage_.forget();
    emitter_->forget();
}

void TerminalFrame::resolve(const DisplaySnapshot& display, Cells& next) const {
    uint32_t foregrounds[16], backgrounds[16];
    emitter_->resolve(display.dac, foregrounds, backgrounds);
    for (int i = 0; i < gridCells; ++i) {
        uint8_t glyph = display.textMemory[i * 2];
        uint8_t attribute = display.textMemory[i * 2 + 1];
        uint32_t background = backgrounds[attribute >> 4];  // bit 7: bright
        // A blank shows no foreground: all blanks of one background look alike.
        next[i] = isBlank(glyph) ? Cell{32, background, background}
                                 : Cell{glyph, foregrounds[attribute & 15], background};
    }
}

// Rows that moved as a block are moved by the terminal first; the rows that
// came into view become unknown, so the diff paints them, and anything the
// move did not account for.
void TerminalFrame::paint(const DisplaySnapshot& display, std::string& out) {
    Cells next;
    resolve(display, next);
    emitter_->paletteChanges(display.dac, out);
    emitter_->beginFrame();
    if (emitter_->scrolls()) {
        if (auto move = damage_.blockMove(next)) {
            emitter_->scroll(*move, out);
            damage_.moved(*move);
            ++scrollsSent_;
        }
    }
    CellMask changed;
    if (damage_.changes(next, changed)) emitter_->paintChanges(next, changed, out);
    damage_.painted(next);
    emitter_->placeCursor(display.cursorVisible, display.cursorRow, display.cursorColumn, out);
}

std::string pictureInOwnColours(const TerminalProfile& profile, const DisplaySnapshot& display) {
    TerminalProfile own = profile;
    own.setsPalette = false;
    own.scroll = ScrollForm::none;
    TerminalFrame frame(own);
    std::string out;
    frame.paint(display, out);
    return out;
}

}  // namespace arblex
