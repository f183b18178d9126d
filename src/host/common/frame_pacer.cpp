/*
 * Compares the live VGA state with a copy of the last one presented and hands the display a
 * snapshot when they differ. serve is the paced entry and applies the hold on fades; present sends
 * without comparing. Both rest on the copy, its valid flag and the earliest time for the next
 * frame.
 */
#include "host/common/frame_pacer.h"

#include <cstdlib>
#include <cstring>

#include "program/scene.h"

namespace arblex {

bool reducedMotionAsked() {
    const char* asked = std::getenv("ARBLEX_REDUCED_MOTION");
    return asked != nullptr && std::strcmp(asked, "1") == 0;
}

FramePacer::FramePacer(Display& display)
    : display_(display), fading_(reducedMotionAsked() ? &fadeRunning : nullptr) {}

bool FramePacer::changed() const {
    const VgaState& v = vga();
    return !presentedValid_ ||
           std::memcmp(presented_.textMemory, v.textMemory, sizeof v.textMemory) != 0 ||
           std::memcmp(presented_.dac, v.dac, sizeof v.dac) != 0 ||
           presented_.cursorVisible != v.cursorVisible || presented_.cursorRow != v.cursorRow ||
           presented_.cursorColumn != v.cursorColumn;
}

void FramePacer::serve(HostClock::time_point now) {
    if (now < nextFrameAllowed_ || !changed()) return;
    const bool fading = fading_ != nullptr && fading_->load();
    if (!fading) fadeShown_ = false;
    // An invalidated picture gets past this hold, so a repaint goes out even in the middle of a
    // fade.
    if (fading && fadeShown_ && presentedValid_) return;  // held until the fade has ended
    present(false);
    fadeShown_ = fading && presentedValid_;
}

void FramePacer::present(bool force) {
    if (force) display_.finishFrame();
    if (display_.busy()) {
        ++framesDropped_;
        // presented_ keeps the older picture, so serve still finds the difference at the next
        // retrace.
        nextFrameAllowed_ = nextRetraceStart(HostClock::now());
        return;
    }
    const VgaState& v = vga();
    display_.show(snapshotOf(v));
    presented_ = v;
    presentedValid_ = true;
    nextFrameAllowed_ = nextRetraceStart(HostClock::now());
}

}  // namespace arblex
