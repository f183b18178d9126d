#include "dos/keyboard.h"

#include <chrono>

#include "dos/dos_state.h"
#include "pc/waiter.h"

namespace arblex {
namespace {

// The BIOS keyboard buffer holds 15 keystrokes; a key typed while it is full
// is dropped, so a paste costs at most 15 keys' worth of work.
constexpr size_t bufferKeystrokes = 15;

// A poll right after an empty one is a busy wait for a key: it sleeps until
// input arrives (frames are painted meanwhile), but no longer than this.
constexpr auto idlePollWait = std::chrono::milliseconds(100);

}  // namespace

bool queueKeyCode(uint8_t code) {
    KeyboardBuffer& b = machine::dos.keyboard;
    if (b.scanCodeNext) {
        b.scanCodeNext = false;
        if (b.scanCodeDropped) return false;
        b.codes.push_back(code);
        return true;
    }
    b.scanCodeNext = code == 0;
    b.scanCodeDropped = b.keystrokes == bufferKeystrokes;
    if (b.scanCodeDropped) return false;
    b.codes.push_back(code);
    ++b.keystrokes;
    return true;
}
bool keyWaiting() {
    return !machine::dos.keyboard.codes.empty();
}
void clearKeyQueue() {
    KeyboardBuffer& b = machine::dos.keyboard;
    b.codes.clear();
    b.keystrokes = 0;
    b.scanCodeNext = b.scanCodeDropped = b.frontIsScanCode = false;
}

bool pollKey(uint8_t& code) {
    KeyboardBuffer& b = machine::dos.keyboard;
    if (b.codes.empty() && b.lastPollFoundNothing) {
        waitUntil(HostClock::now() + idlePollWait, true);
    }
    b.lastPollFoundNothing = b.codes.empty();
    if (b.codes.empty()) return false;
    code = b.codes.front();
    b.codes.pop_front();
    if (b.frontIsScanCode) {
        b.frontIsScanCode = false;
    } else {
        --b.keystrokes;
        b.frontIsScanCode = code == 0;
    }
    return true;
}

uint8_t readKey() {
    uint8_t code = 0;
    while (!pollKey(code)) {
    }
    return code;
}

}  // namespace arblex
