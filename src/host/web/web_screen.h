// The page's picture of the virtual display: the VGA's scan-out with the same
// 9x16 renderer and font as the window, as the 720x400 RGBA bytes a canvas
// takes, redrawn only when what the monitor shows has changed.
#pragma once
#include <array>
#include <cstdint>

#include "pc/text_raster/text_raster.h"
#include "pc/vga.h"

namespace arblex {

class WebScreen {
  public:
    explicit WebScreen(const VgaFont& font);
    // Draws the latest text memory, DAC and cursor as they look in the given
    // frame (counted in retraces, for the cursor's blink); false when the
    // picture would be the same as the last one drawn.
    bool update(uint32_t frame);
    // Whether update(frame) would draw anything new; only compares.
    bool changed(uint32_t frame) const;
    // screenWidth x screenHeight pixels, 4 bytes each: red, green, blue, 255.
    const uint8_t* rgba() const { return reinterpret_cast<const uint8_t*>(pixels_.data()); }

  private:
    const VgaFont& font_;
    // An array, not a vector: the picture outlives the program's exit on the page.
    std::array<uint32_t, static_cast<size_t>(screenWidth) * screenHeight> pixels_{};
    VgaState shown_{};
    bool cursorShown_ = false;
    bool valid_ = false;
};

// The retrace the monitor is in now, counted from the clock's epoch.
uint32_t currentRetrace();
// Milliseconds (rounded up) until the blinking cursor next turns on or off,
// or -1 while no cursor shows: the page needs no timer then.
int millisecondsToNextBlink();

}  // namespace arblex
