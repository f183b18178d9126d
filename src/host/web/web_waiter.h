// How the foreground waits in the page: it suspends into the browser
// (Asyncify) until its deadline or a key, so the page stays responsive and an
// idle reader costs no CPU. Browser timers fire early and late, so every wake
// looks at the clock again: a deadline is never taken as passed before it has.
#pragma once
#include "pc/waiter.h"

namespace arblex {

// How the browser's timers kept the deadlines, for the page's measurements.
struct WaitStats {
    double deadlinesMet = 0;  // suspensions that ended at or after their deadline
    double earlyWakes = 0;    // timers that fired before it, so the wait went on
    double lateMsTotal = 0;   // how far past the deadline the foreground resumed
    double lateMsWorst = 0;
};

// The page reads these four as one array.
static_assert(sizeof(WaitStats) == 4 * sizeof(double));

class WebWaiter final : public Waiter {
  public:
    void waitUntil(HostClock::time_point deadline, bool wakeOnInput) override;
    WaitStats stats;

  private:
    void record(HostClock::time_point deadline, bool wokenByKey);
};

WebWaiter& webWaiter();

}  // namespace arblex
