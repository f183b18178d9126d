// How long each rendered buffer took, kept by the interrupt context under its
// own gate and read by the foreground under the same gate.
#pragma once
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>

namespace arblex {

class BufferTimes {
  public:
    void record(std::chrono::steady_clock::duration spent) {
        const auto ns = static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count());
        recent_[buffers_ % recent_.size()] = ns;
        ++buffers_;
        worst_ = std::max(worst_, ns);
    }
    void clear() { *this = BufferTimes{}; }
    uint64_t buffers() const { return buffers_; }
    uint64_t worst() const { return worst_; }
    uint64_t median() const {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(buffers_, recent_.size()));
        if (n == 0) return 0;
        std::array<uint64_t, window> sorted = recent_;
        std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.begin() + n);
        return sorted[n / 2];
    }

  private:
    static constexpr size_t window = 4096;
    std::array<uint64_t, window> recent_{};
    uint64_t buffers_ = 0;
    uint64_t worst_ = 0;
};

}  // namespace arblex
