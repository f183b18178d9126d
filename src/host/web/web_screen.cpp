/*
 * Turns the virtual VGA's state into canvas pixels only when it differs from the copy kept of the
 * last drawing, and tells the page when the blinking cursor next needs a look.
 */
#include "host/web/web_screen.h"

#include <chrono>
#include <cstring>

#include "pc/waiter.h"

namespace arblex {
namespace {

// 0xRRGGBB to the bytes red, green, blue, alpha of a little-endian word.
uint32_t rgbaWord(uint32_t rgb) {
    // 0xAA5500 becomes 0xFF0055AA: red drops to the low byte, green stays, blue moves up.
    return 0xFF000000u | (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

}  // namespace

WebScreen::WebScreen(const VgaFont& font) : font_(font) {}

bool WebScreen::changed(uint32_t frame) const {
    const VgaState& v = vga();
    const bool cursorShows = v.cursorVisible && cursorBlinkOn(frame);
    // Until the first drawing valid_ is false, so the zeroed shown_ is not taken for a picture.
    return !valid_ || cursorShows != cursorShown_ || v.cursorRow != shown_.cursorRow ||
           v.cursorColumn != shown_.cursorColumn ||
           std::memcmp(v.textMemory, shown_.textMemory, sizeof v.textMemory) != 0 ||
           std::memcmp(v.dac, shown_.dac, sizeof v.dac) != 0;
}

bool WebScreen::update(uint32_t frame) {
    if (!changed(frame)) return false;
    const VgaState& v = vga();
    const bool cursorShows = v.cursorVisible && cursorBlinkOn(frame);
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

int millisecondsToNextBlink() {
    if (!vga().cursorVisible) return -1;
    constexpr uint32_t half = cursorBlinkFrames / 2;
    const auto now = HostClock::now().time_since_epoch();
    const auto frame = now / framePeriod;
    // With a half period of 8, frame 21 gives (21 / 8 + 1) * 8 = 24; frame 24 gives 32, so the
    // wait is never zero.
    const auto next = (frame / half + 1) * half * framePeriod;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
}

}  // namespace arblex
