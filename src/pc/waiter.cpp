/*
 * Hands each wait to the installed waiter; without one the thread sleeps right up to the deadline
 * and wakeOnInput has no effect.
 */
#include "pc/waiter.h"

#include <thread>

namespace arblex {
namespace {
Waiter* currentWaiter = nullptr;
}

void waitUntil(HostClock::time_point deadline, bool wakeOnInput) {
    if (currentWaiter != nullptr) {
        currentWaiter->waitUntil(deadline, wakeOnInput);
    } else {
        std::this_thread::sleep_until(deadline);
    }
}

void installWaiter(Waiter* waiter) {
    currentWaiter = waiter;
}

}  // namespace arblex
