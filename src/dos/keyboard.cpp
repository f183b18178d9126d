#include "dos/keyboard.h"

#include <chrono>
#include <deque>

#include "pc/waiter.h"

namespace arblex {
namespace {

// The BIOS keyboard buffer holds 15 keystrokes; a key typed while it is full
// is dropped, so a paste costs at most 15 keys' worth of work.
constexpr size_t bufferKeystrokes = 15;

std::deque<uint8_t> keyQueue;  // codes as the reads deliver them
size_t keystrokes = 0;         // in the buffer; an extended key's 0 and scan code are one
bool scanCodeNext = false;     // the last code queued was the 0 of an extended key
bool scanCodeDropped = false;  // ... and that key was dropped
bool frontIsScanCode = false;  // the 0 before it has been read: its keystroke has left
bool lastPollFoundNothing = false;

// A poll right after an empty one is a busy wait for a key: it sleeps until
// input arrives (frames are painted meanwhile), but no longer than this.
constexpr auto idlePollWait = std::chrono::milliseconds(100);

}  // namespace

bool queueKeyCode(uint8_t code) {
    if (scanCodeNext) {
        scanCodeNext = false;
        if (scanCodeDropped) return false;
        keyQueue.push_back(code);
        return true;
    }
    scanCodeNext = code == 0;
    scanCodeDropped = keystrokes == bufferKeystrokes;
    if (scanCodeDropped) return false;
    keyQueue.push_back(code);
    ++keystrokes;
    return true;
}
bool keyWaiting() {
    return !keyQueue.empty();
}
void clearKeyQueue() {
    keyQueue.clear();
    keystrokes = 0;
    scanCodeNext = scanCodeDropped = frontIsScanCode = false;
}

bool pollKey(uint8_t& code) {
    if (keyQueue.empty() && lastPollFoundNothing) waitUntil(HostClock::now() + idlePollWait, true);
    lastPollFoundNothing = keyQueue.empty();
    if (keyQueue.empty()) return false;
    code = keyQueue.front();
    keyQueue.pop_front();
    if (frontIsScanCode) {
        frontIsScanCode = false;
    } else {
        --keystrokes;
        frontIsScanCode = code == 0;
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
