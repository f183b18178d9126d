// Feeds the reader a script of key codes. When the script runs dry the
// reader is waiting for a key: the screen is captured there, and Esc follows.
#pragma once
#include <cstring>
#include <utility>
#include <vector>

#include "dos/keyboard.h"
#include "pc/vga.h"
#include "pc/waiter.h"

namespace arblex {

// n times the key, then the tail.
inline std::vector<uint8_t> repeated(uint8_t key, int n, std::vector<uint8_t> tail = {}) {
    std::vector<uint8_t> keys(static_cast<size_t>(n), key);
    keys.insert(keys.end(), tail.begin(), tail.end());
    return keys;
}

class ScriptedKeys final : public Waiter {
  public:
    explicit ScriptedKeys(std::vector<uint8_t> keys) : script_(std::move(keys)) {
        clearKeyQueue();
        type();
        installWaiter(this);
    }
    ~ScriptedKeys() override {
        installWaiter(nullptr);
        clearKeyQueue();
    }
    void waitUntil(HostClock::time_point, bool) override {
        if (typed_ < script_.size()) {  // the keyboard buffer has room again
            type();
            return;
        }
        std::memcpy(screenAtWait, textMemory(), sizeof screenAtWait);
        ++waits;
        queueKeyCode(27);
    }
    uint8_t screenAtWait[4000] = {};
    int waits = 0;

  private:
    // As much of the script as the keyboard buffer takes.
    void type() {
        while (typed_ < script_.size() && queueKeyCode(script_[typed_])) ++typed_;
    }
    std::vector<uint8_t> script_;
    size_t typed_ = 0;
};

}  // namespace arblex
