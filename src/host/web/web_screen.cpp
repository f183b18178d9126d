#include "host/web/web_screen.h"

#include <cstring>

#include "pc/waiter.h"

namespace arblex {
namespace {

// 0xRRGGBB to the bytes red, green, blue, alpha of a little-endian word.
uint32_t rgbaWord(uint32_t rgb) {
    return 0xFF000000u | (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

}  // namespace

WebScreen::WebScreen(const VgaFont& font) : font_(font) {}

bool WebScreen::update(uint32_t frame) {
    const VgaState& v = vga();
    const bool cursorShows = v.cursorVisible && cursorBlinkOn(frame);
    if (valid_ && cursorShows == cursorShown_ && v.cursorRow == shown_.cursorRow &&
        v.cursorColumn == shown_.cursorColumn &&
        std::memcmp(v.textMemory, shown_.textMemory, sizeof v.textMemory) == 0 &&
        std::memcmp(v.dac, shown_.dac, sizeof v.dac) == 0)
        return false;
    rasterScreen(font_, snapshotOf(v), frame, pixels_.data(), screenWidth);
    for (uint32_t& p : pixels_) p = rgbaWord(p);
    shown_ = v;
    cursorShown_ = cursorShows;
    valid_ = true;
    return true;
}

uint32_t currentRetrace() {
    return static_cast<uint32_t>(HostClock::now().time_since_epoch() / framePeriod);
}

}  // namespace arblex
