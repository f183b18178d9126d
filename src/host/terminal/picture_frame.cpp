#include "host/terminal/picture_frame.h"

#include <algorithm>
#include <cstring>

namespace arblex {
namespace {

// One value per text row: its cells and the cursor, where it shows on it.
std::array<uint64_t, textRows> rowPrints(const DisplaySnapshot& display) {
    std::array<uint64_t, textRows> prints{};
    for (int r = 0; r < textRows; ++r) {
        uint64_t h = 1469598103934665603ull;
        for (int k = 0; k < 160; ++k) h = (h ^ display.textMemory[r * 160 + k]) * 1099511628211ull;
        if (display.cursorVisible && display.cursorRow == r)
            h = (h ^ (display.cursorColumn + 1u)) * 1099511628211ull;
        prints[r] = h;
    }
    return prints;
}

}  // namespace

PictureFrame::PictureFrame(const PictureChoice& choice, const VgaFont& font, bool sharedRegisters)
    : font_(font),
      area_(pictureArea(choice.cellWidth, choice.cellHeight, choice.maxWidth, choice.maxHeight,
                        choice.protocol == PictureProtocol::sixel ? PictureFit::rowsAreCells
                                                                  : PictureFit::wholeMultiple)),
      emitter_(choice.protocol == PictureProtocol::kitty ? makeKittyEmitter()
                                                         : makeSixelEmitter(sharedRegisters)) {
    const ScreenLayout& l = area_.layout;
    if (choice.protocol == PictureProtocol::kitty && l.picture.width == screenWidth * l.scaleX &&
        l.scaleX == l.scaleY)
        textRows_ = std::make_unique<KittyTextRows>(area_, font);
    // A terminal's scroll margins are whole lines: the terminal can move the
    // picture's rows only where a text row is a cell row.
    terminalScrolls_ = choice.protocol == PictureProtocol::sixel && textRowsAreCellRows(area_);
}

void PictureFrame::scrollShown(const ScrollMove& move, std::vector<bool>& dirty, std::string& out) {
    const int top = move.top, bottom = move.bottom;
    const int n = move.lines > 0 ? move.lines : -move.lines;
    out += "\x1b[" + std::to_string(area_.row + top + 1) + ";" +
           std::to_string(area_.row + bottom + 1) + "r";
    out += "\x1b[" + std::to_string(area_.row + top + 1) + ";1H";
    // Rows that come in are black where no image covers them, as the letterbox.
    out += blackBackground;
    out += "\x1b[" + (n == 1 ? std::string() : std::to_string(n)) + (move.lines > 0 ? "S" : "T");
    out += "\x1b[0m";
    out += "\x1b[r";
    const size_t rowPixels = static_cast<size_t>(area_.width) * area_.cellHeight;
    auto row = [&](int r) { return shown_.begin() + static_cast<std::ptrdiff_t>(r * rowPixels); };
    if (move.lines > 0) {
        std::copy(row(top + n), row(bottom + 1), row(top));
        for (int r = bottom - n + 1; r <= bottom; ++r) dirty[r] = true;
    } else {
        std::copy_backward(row(top), row(bottom + 1 - n), row(bottom + 1));
        for (int r = top; r < top + n; ++r) dirty[r] = true;
    }
    ++scrollsSent_;
}

void PictureFrame::sendRows(const std::vector<bool>& marked, const TextColours& colours,
                            std::string& out) {
    emitter_->rows(area_, next_, colours, marked, out);
    if (!lastRowScrolls_ || !marked[textRows - 1] || area_.height != textRows * area_.cellHeight)
        return;
    out += blackBackground;
    out += "\x1b[T\x1b[0m";
    ++scrollsSent_;
    std::vector<bool> top(textRows, false);
    top[0] = true;
    emitter_->rows(area_, next_, colours, top, out);
}

void PictureFrame::invalidate() {
    valid_ = false;
    if (textRows_) textRows_->forget();
}

std::string PictureFrame::removeImages() const {
    return textRows_ ? textRows_->removeAll() : emitter_->removeAll();
}

void PictureFrame::paint(const DisplaySnapshot& display, std::string& out) {
    if (textRows_) {
        textRows_->paint(display, out);
        return;
    }
    // Black under and around the area, as the window letterboxes the picture.
    if (!valid_) out += eraseInBlack;
    rasterPicture(font_, display, area_, next_);
    const TextColours colours = textColours(display.dac);
    uint16_t changedColours = 0;
    for (int c = 0; c < 16; ++c)
        if (colours[c] != shownColours_[c]) changedColours |= static_cast<uint16_t>(1u << c);
    // A row is sent when its pixels changed, or, where a new colour cannot be
    // set under the images, when it uses a colour that changed.
    const bool recoloured = valid_ && changedColours != 0 && emitter_->recolour(colours, out);
    std::vector<bool> dirty(textRows, !valid_);
    const std::array<uint64_t, textRows> prints = rowPrints(display);
    bool scrolled = false;
    if (terminalScrolls_ && valid_ && changedColours == 0 && shown_.size() == next_.size()) {
        if (auto move = findScroll(shownRows_.data(), prints.data(), textRows)) {
            scrollShown(*move, dirty, out);
            scrolled = true;
        }
    }
    shownRows_ = prints;
    bool any = !valid_ || scrolled;
    const size_t rowPixels = static_cast<size_t>(area_.width) * area_.cellHeight;
    for (int r = 0; valid_ && r < textRows; ++r) {
        const size_t start = r * rowPixels;
        if (start >= next_.size()) break;
        const size_t size = std::min(rowPixels, next_.size() - start);
        bool changed = std::memcmp(&next_[start], &shown_[start], size) != 0;
        if (!changed && changedColours != 0 && !recoloured) {
            uint16_t used = 0;
            for (size_t p = start; p < start + size && (used & changedColours) == 0; ++p)
                used |= static_cast<uint16_t>(1u << next_[p]);
            changed = (used & changedColours) != 0;
        }
        dirty[r] = dirty[r] || changed;
        any = any || changed;
    }
    if (scrolled) {
        // After a scroll, the rows still differing lie apart (the new rows, the
        // meter): a band each, not one band over the rows the terminal moved.
        for (int r = 0; r < textRows;) {
            if (!dirty[r]) {
                ++r;
                continue;
            }
            std::vector<bool> run(textRows, false);
            for (; r < textRows && dirty[r]; ++r) run[r] = true;
            sendRows(run, colours, out);
        }
    } else if (any) {
        sendRows(dirty, colours, out);
    }
    shown_.swap(next_);
    shownColours_ = colours;
    valid_ = true;
}

}  // namespace arblex
