// When frames go out: only when the virtual display changed, at most one per
// retrace, and dropped (then tried again at the next retrace) while the
// presenter has not taken the last one, so the display never falls behind.
// Under ARBLEX_REDUCED_MOTION=1 a fade's first step goes out, then nothing
// until the fade has ended (the program runs every step meanwhile).
#pragma once
#include <atomic>

#include "host/common/display.h"
#include "pc/vga.h"
#include "pc/waiter.h"

namespace arblex {

class FramePacer {
  public:
    explicit FramePacer(Display& display);
    bool changed() const;
    HostClock::time_point nextFrame() const { return nextFrameAllowed_; }
    // Presents when the display changed and the pacing allows it.
    void serve(HostClock::time_point now);
    // force: waits for the presenter instead of dropping the frame.
    void present(bool force);
    // The presenter's picture is unknown: the next frame is sent whatever changed.
    void invalidate() { presentedValid_ = false; }
    // True while the next frame is to repaint everything.
    bool repaintPending() const { return !presentedValid_; }
    unsigned long framesDropped() const { return framesDropped_; }

  private:
    Display& display_;
    const std::atomic<bool>* fading_ = nullptr;  // set when fades are held
    bool fadeShown_ = false;                     // a step of the fade that is on went out
    VgaState presented_{};
    bool presentedValid_ = false;
    HostClock::time_point nextFrameAllowed_{};
    unsigned long framesDropped_ = 0;
};

// True when the reader asked for less motion (ARBLEX_REDUCED_MOTION=1).
bool reducedMotionAsked();

}  // namespace arblex
