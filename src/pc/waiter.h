// How the foreground waits. Every busy poll of the logic (the retrace, the
// keyboard) becomes a blocking wait here, so an idle program costs no CPU; the
// host's waiter serves its presenter meanwhile (frames, input, signals), and a
// window or browser host blocks or yields in it.
#pragma once
#include <chrono>

namespace arblex {

using HostClock = std::chrono::steady_clock;

class Waiter {
  public:
    virtual ~Waiter() = default;
    // Returns at the deadline, or earlier when input arrived and wakeOnInput is set.
    virtual void waitUntil(HostClock::time_point deadline, bool wakeOnInput) = 0;
};

void waitUntil(HostClock::time_point deadline, bool wakeOnInput = false);
// nullptr restores plain sleeping.
void installWaiter(Waiter* waiter);

}  // namespace arblex
