#include "pc/waiter.h"

#include <thread>

namespace arblex {
namespace {
HostWaiter* currentWaiter = nullptr;
}

void hostWaitUntil(HostClock::time_point deadline, bool wakeOnInput) {
    if (currentWaiter != nullptr) {
        currentWaiter->waitUntil(deadline, wakeOnInput);
    } else {
        std::this_thread::sleep_until(deadline);
    }
}

void installHostWaiter(HostWaiter* waiter) {
    currentWaiter = waiter;
}

}  // namespace arblex
