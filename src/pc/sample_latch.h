// Where the sound devices put their bytes: the value written last is the level
// the output holds until the next write. Silence (0x80) until the first.
#pragma once
#include <atomic>
#include <cstdint>

#include "pc/event_count.h"

namespace arblex {

class SampleLatch {
  public:
    static constexpr uint8_t silence = 0x80;

    void write(uint8_t sample) {
        value_.store(sample, std::memory_order_relaxed);
        writes_.add();
    }
    uint8_t value() const { return value_.load(std::memory_order_relaxed); }
    uint32_t writes() const { return writes_.value(); }
    void reset() { value_.store(silence, std::memory_order_relaxed); }

  private:
    std::atomic<uint8_t> value_{silence};
    EventCount writes_;
};

}  // namespace arblex
