#include "host/terminal/picture_frame.h"

#include <cstring>

namespace arblex {

PictureFrame::PictureFrame(const PictureChoice& choice, const VgaFont& font, bool sharedRegisters)
    : font_(font),
      area_(pictureArea(choice.cellWidth, choice.cellHeight, choice.maxWidth, choice.maxHeight)),
      emitter_(choice.protocol == PictureProtocol::kitty ? makeKittyEmitter()
                                                         : makeSixelEmitter(sharedRegisters)) {
    const ScreenLayout& l = area_.layout;
    if (choice.protocol == PictureProtocol::kitty && l.picture.width == screenWidth * l.scaleX &&
        l.scaleX == l.scaleY)
        textRows_ = std::make_unique<KittyTextRows>(area_, font);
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
    rasterPicture(font_, display, area_, next_);
    const TextColours colours = textColours(display.dac);
    uint16_t changedColours = 0;
    for (int c = 0; c < 16; ++c)
        if (colours[c] != shownColours_[c]) changedColours |= static_cast<uint16_t>(1u << c);
    // A row is sent when its pixels changed, or, where a new colour cannot be
    // set under the images, when it uses a colour that changed.
    const bool recoloured = valid_ && changedColours != 0 && emitter_->recolour(colours, out);
    std::vector<bool> dirty(textRows, !valid_);
    bool any = !valid_;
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
        dirty[r] = changed;
        any = any || changed;
    }
    if (any) emitter_->rows(area_, next_, colours, dirty, out);
    shown_.swap(next_);
    shownColours_ = colours;
    valid_ = true;
}

}  // namespace arblex
