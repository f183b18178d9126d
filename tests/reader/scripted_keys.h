// Feeds the reader a script of key codes. When the script runs dry the
// reader is waiting for a key: the screen is captured there, and Esc follows.
#pragma once
#include <cstring>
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
    explicit ScriptedKeys(std::vector<uint8_t> keys) {
        clearKeyQueue();
        for (uint8_t k : keys) queueKeyCode(k);
        installWaiter(this);
    }
    ~ScriptedKeys() override {
        installWaiter(nullptr);
        clearKeyQueue();
    }
    void waitUntil(HostClock::time_point, bool) override {
        std::memcpy(screenAtWait, textMemory(), sizeof screenAtWait);
        ++waits;
        queueKeyCode(27);
    }
    uint8_t screenAtWait[4000] = {};
    int waits = 0;
};

}  // namespace arblex
