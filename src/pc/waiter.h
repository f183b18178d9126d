// How the foreground waits. On the host every busy poll of the logic becomes
// a blocking wait here, so an idle program costs no CPU; while it waits the
// host serves the terminal (keys, frames, signals).
#pragma once
#include <chrono>

namespace arblex {

using HostClock = std::chrono::steady_clock;

class HostWaiter {
  public:
    virtual ~HostWaiter() = default;
    // Returns at the deadline, or earlier when input arrived and wakeOnInput is set.
    virtual void waitUntil(HostClock::time_point deadline, bool wakeOnInput) = 0;
};

void hostWaitUntil(HostClock::time_point deadline, bool wakeOnInput = false);
// nullptr restores plain sleeping.
void installHostWaiter(HostWaiter* waiter);

}  // namespace arblex
