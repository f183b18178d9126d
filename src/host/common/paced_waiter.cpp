/*
 * Alternates between serving frames and blocking on events until the deadline or wanted input.
 */
#include "host/common/paced_waiter.h"

namespace arblex {

void PacedWaiter::waitUntil(HostClock::time_point deadline, bool wakeOnInput) {
    for (;;) {
        const auto now = HostClock::now();
        pacer_.serve(now);
        const bool dirty = pacer_.changed();
        if (events_.poll(now) && wakeOnInput) return;
        if (now >= deadline) return;
        auto wake = deadline;
        // A change not yet shown shortens the sleep to the next allowed frame.
        if (dirty && pacer_.nextFrame() < wake) wake = pacer_.nextFrame();
        if (events_.waitForEvents(wake) && wakeOnInput) return;
    }
}

}  // namespace arblex
