// The waiter every presenter shares: while the program waits, changed frames
// go out at the retrace, and in between the presenter blocks on its own
// events (terminal input, window events, the browser's next turn).
#pragma once
#include "host/common/frame_pacer.h"
#include "pc/waiter.h"

namespace arblex {

class EventSource {
  public:
    virtual ~EventSource() = default;
    // Hands over what is complete by now without blocking; true when keys were queued.
    virtual bool poll(HostClock::time_point now) = 0;
    // Blocks until an event or wake, whichever is first; true when keys were queued.
    virtual bool waitForEvents(HostClock::time_point wake) = 0;
};

class PacedWaiter final : public Waiter {
  public:
    PacedWaiter(FramePacer& pacer, EventSource& events) : pacer_(pacer), events_(events) {}
    void waitUntil(HostClock::time_point deadline, bool wakeOnInput) override;

  private:
    FramePacer& pacer_;
    EventSource& events_;
};

}  // namespace arblex
