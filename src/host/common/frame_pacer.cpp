/*
 * Compares the VGA state with the copy last shown and hands the presenter a snapshot when they
 * differ and the retrace time has come.
 */
#include "host/common/frame_pacer.h"

#include <cstring>

namespace arblex {

bool FramePacer::changed() const {
    const VgaState& v = vga();
    return !presentedValid_ ||
           std::memcmp(presented_.textMemory, v.textMemory, sizeof v.textMemory) != 0 ||
           std::memcmp(presented_.dac, v.dac, sizeof v.dac) != 0 ||
           presented_.cursorVisible != v.cursorVisible || presented_.cursorRow != v.cursorRow ||
           presented_.cursorColumn != v.cursorColumn;
}

void FramePacer::serve(HostClock::time_point now) {
    if (now >= nextFrameAllowed_ && changed()) present(false);
}

void FramePacer::present(bool force) {
    if (force) display_.finishFrame();
    if (display_.busy()) {
        ++framesDropped_;
        // The shown copy stays as it was, so the difference remains and a later serve tries again.
        nextFrameAllowed_ = nextRetraceStart(HostClock::now());
        return;
    }
    const VgaState& v = vga();
    display_.show(snapshotOf(v));
    // Later comparisons run against this copy.
    presented_ = v;
    presentedValid_ = true;
    nextFrameAllowed_ = nextRetraceStart(HostClock::now());
}

}  // namespace arblex
