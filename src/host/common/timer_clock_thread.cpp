/*
 * Renders the samples due by the steady clock and throws them away, so only the effects of running
 * the clock remain. The stop flag and the sleep share one lock; rendering and the interrupt gate
 * share another. A second start() needs a stop() first, since assigning over a joinable thread
 * ends the program.
 */
#include "host/common/timer_clock_thread.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace arblex {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto batchInterval = std::chrono::milliseconds(10);
constexpr size_t batchLimit = 512;
// After a stall (a suspended process) the song resumes instead of racing through
// more than a second of catching up.
constexpr uint64_t catchUpLimit = SampleClock::sampleRate;

// Rounds down; run() passes the time since its own start, so the lost fractions never add up.
uint64_t samplesDueAfter(Clock::duration elapsed) {
    const auto us = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
    return us * timerInputClock / (SampleClock::timerClocksPerSample * 1000000);
}

}  // namespace

void TimerClockThread::start() {
    stopping_ = false;
    times_.clear();
    thread_ = std::thread([this] { run(); });
}

void TimerClockThread::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(wakeLock_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TimerClockThread::run() {
    const Clock::time_point start = Clock::now();
    uint64_t rendered = 0;
    std::array<uint8_t, batchLimit> discarded;
    std::unique_lock<std::mutex> sleeping(wakeLock_);
    while (
        !wake_.wait_until(sleeping, Clock::now() + batchInterval, [this] { return stopping_; })) {
        // Left unlocked while rendering, so stop() can set the flag at once; the thread sees it
        // after catching up.
        sleeping.unlock();
        const uint64_t due = samplesDueAfter(Clock::now() - start);
        // If due has run three seconds ahead, two are skipped and one is rendered.
        rendered = std::max(rendered, due > catchUpLimit ? due - catchUpLimit : 0);
        while (rendered < due) {
            const size_t count =
                static_cast<size_t>(std::min<uint64_t>(due - rendered, batchLimit));
            // Taken anew for each batch, so a long catch-up does not keep the gate shut
            // throughout.
            std::lock_guard<std::recursive_mutex> interruptsOff(interruptLock_);
            const Clock::time_point begun = Clock::now();
            clock_.render(discarded.data(), count);
            times_.record(Clock::now() - begun);
            rendered += count;
        }
        sleeping.lock();
    }
}

}  // namespace arblex
