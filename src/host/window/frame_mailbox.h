// The latest frame of the virtual display, handed from the foreground to the
// thread that paints. Publishing copies it under a lock held only for the
// copy, so the foreground never waits for a paint or a present.
#pragma once
#include <cstdint>
#include <mutex>

#include "pc/display_snapshot.h"

namespace arblex {

struct FrameCopy {
    uint8_t textMemory[textMemoryBytes];
    uint8_t dac[dacBytes];
    bool cursorVisible = false;
    uint8_t cursorRow = 0;
    uint8_t cursorColumn = 0;
    DisplaySnapshot snapshot() const {
        return {textMemory, dac, cursorVisible, cursorRow, cursorColumn};
    }
};

class FrameMailbox {
  public:
    void publish(const DisplaySnapshot& snapshot);
    // Copies the latest frame into out when it is newer than `seen`; true then.
    bool takeNewer(uint64_t& seen, FrameCopy& out);

  private:
    std::mutex lock_;
    FrameCopy latest_{};
    uint64_t sequence_ = 0;
};

}  // namespace arblex
