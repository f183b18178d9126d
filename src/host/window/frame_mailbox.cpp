/*
 * Holds a single frame that each publish overwrites, so a slow painter skips frames instead of
 * queueing them.
 */
#include "host/window/frame_mailbox.h"

#include <cstring>

namespace arblex {

void FrameMailbox::publish(const DisplaySnapshot& snapshot) {
    std::lock_guard<std::mutex> hold(lock_);
    std::memcpy(latest_.textMemory, snapshot.textMemory, sizeof latest_.textMemory);
    std::memcpy(latest_.dac, snapshot.dac, sizeof latest_.dac);
    latest_.cursorVisible = snapshot.cursorVisible;
    latest_.cursorRow = snapshot.cursorRow;
    latest_.cursorColumn = snapshot.cursorColumn;
    ++sequence_;
}

// A reader starts with seen at 0, which equals the count before any publish, so an empty mailbox
// gives nothing and leaves out untouched.
bool FrameMailbox::takeNewer(uint64_t& seen, FrameCopy& out) {
    std::lock_guard<std::mutex> hold(lock_);
    if (sequence_ == seen) return false;
    out = latest_;
    seen = sequence_;
    return true;
}

}  // namespace arblex
