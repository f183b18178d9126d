// How the foreground waits in the page: it suspends into the browser
// (Asyncify) until its deadline or a key, so the page stays responsive and an
// idle reader costs no CPU. Browser timers fire early and late, so every wake
// looks at the clock again: a deadline is never taken as passed before it has.
#pragma once
#include "platform/host_wait.h"

namespace arblex {

class WebWaiter final : public HostWaiter {
  public:
    void waitUntil(HostClock::time_point deadline, bool wakeOnInput) override;
};

WebWaiter& webWaiter();

}  // namespace arblex
