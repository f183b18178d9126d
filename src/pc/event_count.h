// A count that only tests read, kept by one context (the interrupt side).
// With one writer a relaxed load and store suffice: no locked instruction on
// every sample, and readers on other threads still see a whole value.
#pragma once
#include <atomic>
#include <cstdint>

namespace arblex {

class EventCount {
  public:
    void add() {
        count_.store(count_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    uint32_t value() const { return count_.load(std::memory_order_relaxed); }

  private:
    std::atomic<uint32_t> count_{0};
};

}  // namespace arblex
