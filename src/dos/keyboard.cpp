#include "dos/keyboard.h"

#include <chrono>
#include <deque>

#include "dos/machine.h"
#include "pc/waiter.h"

namespace arblex {
namespace {

// The BIOS keyboard buffer holds 15 keystrokes; a key typed while it is full
// is dropped, so a paste costs at most 15 keys' worth of work.
constexpr size_t bufferKeystrokes = 15;

KeyboardBuffer& buffer = machine::dos.keyboard;
std::deque<uint8_t>& keyQueue = buffer.codes;
size_t& keystrokes = buffer.keystrokes;
bool& scanCodeNext = buffer.scanCodeNext;
bool& scanCodeDropped = buffer.scanCodeDropped;
bool& frontIsScanCode = buffer.frontIsScanCode;
bool& lastPollFoundNothing = buffer.lastPollFoundNothing;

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
