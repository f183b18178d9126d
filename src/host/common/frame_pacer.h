// When frames go out: only when the virtual display changed, at most one per
// retrace, and dropped (then tried again at the next retrace) while the
// presenter has not taken the last one, so the display never falls behind.
#pragma once
#include "host/common/display.h"
#include "pc/vga.h"
#include "pc/waiter.h"

namespace arblex {

class FramePacer {
  public:
    explicit FramePacer(Display& display) : display_(display) {}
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
    VgaState presented_{};
    bool presentedValid_ = false;
    HostClock::time_point nextFrameAllowed_{};
    unsigned long framesDropped_ = 0;
};

}  // namespace arblex
