#include "dos/keyboard.h"

#include <chrono>
#include <deque>

#include "dos/machine.h"
#include "pc/waiter.h"

namespace arblex {
namespace {

std::deque<uint8_t>& keyQueue = machine::dos.keyboard.codes;
bool& lastPollFoundNothing = machine::dos.keyboard.lastPollFoundNothing;

// A poll right after an empty one is a busy wait for a key: it sleeps until
// input arrives (frames are painted meanwhile), but no longer than this.
constexpr auto idlePollWait = std::chrono::milliseconds(100);

}  // namespace

void queueKeyCode(uint8_t code) {
    keyQueue.push_back(code);
}
bool keyWaiting() {
    return !keyQueue.empty();
}
void clearKeyQueue() {
    keyQueue.clear();
}

bool pollKey(uint8_t& code) {
    if (keyQueue.empty() && lastPollFoundNothing) waitUntil(HostClock::now() + idlePollWait, true);
    lastPollFoundNothing = keyQueue.empty();
    if (keyQueue.empty()) return false;
    code = keyQueue.front();
    keyQueue.pop_front();
    return true;
}

uint8_t readKey() {
    uint8_t code = 0;
    while (!pollKey(code)) {
    }
    return code;
}

}  // namespace arblex
