// The interrupt context when the host has no audio output: a thread that runs
// the timer at the sample clock's pace in batches, sleeping in between, so the
// song advances silently. "Interrupts disabled" holds its lock.
#pragma once
#include <condition_variable>
#include <mutex>
#include <thread>

#include "host/common/buffer_times.h"
#include "pc/interrupts.h"
#include "pc/virtual_pc.h"

namespace arblex {

class TimerClockThread {
  public:
    void start();
    // Returns once the thread has ended; no handler runs after that.
    void stop();
    InterruptGate& gate() { return gate_; }
    BufferTimes& times() { return times_; }

  private:
    // Recursive: a handler may disable interrupts inside the interrupt context.
    class LockGate final : public InterruptGate {
      public:
        explicit LockGate(std::recursive_mutex& lock) : lock_(lock) {}
        void disable() override { lock_.lock(); }
        void enable() override { lock_.unlock(); }

      private:
        std::recursive_mutex& lock_;
    };
    void run();

    std::thread thread_;
    std::mutex wakeLock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::recursive_mutex interruptLock_;
    LockGate gate_{interruptLock_};
    SampleClock clock_;
    BufferTimes times_;
};

}  // namespace arblex
