// The DOS on the virtual PC as one record: everything its services hold between
// calls (the memory pool, the open files, the keyboard buffer, the fault plans
// tests arm, the shutdown hooks), and the one reset of the whole machine, the
// PC and the DOS on it, that tests use before and after each case.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "dos/faults.h"
#include "dos/memory.h"

namespace arblex {

struct FreeBytes {
    void operator()(uint8_t* bytes) const;
};

struct MemoryPool {
    explicit MemoryPool(PoolLayout layout);

    PoolLayout layout;
    std::unique_ptr<uint8_t[], FreeBytes> bytes;  // the whole pool, paragraph 0 = firstSegment
    std::map<uint16_t, uint32_t> blocks;          // live blocks: segment -> paragraphs
};

struct KeyboardBuffer {
    std::deque<uint8_t> codes;     // as the reads deliver them
    std::size_t keystrokes = 0;    // in the buffer; an extended key's 0 and scan code are one
    bool scanCodeNext = false;     // the last code queued was the 0 of an extended key
    bool scanCodeDropped = false;  // ... and that key was dropped
    bool frontIsScanCode = false;  // the 0 before it has been read: its keystroke has left
    bool lastPollFoundNothing = false;
};

struct FaultPlan {
    uint32_t calls = 0;
    bool always = false;
    std::set<uint32_t> refused;
};

struct DosState {
    explicit DosState(PoolLayout layout = {});
    ~DosState();  // closes the files left open
    DosState(const DosState&) = delete;
    DosState& operator=(const DosState&) = delete;

    MemoryPool pool;
    std::map<uint16_t, int> openFiles;  // DOS handle -> host descriptor
    KeyboardBuffer keyboard;
    std::array<FaultPlan, static_cast<std::size_t>(Service::count)> faults;
    std::vector<void (*)()> shutdownHooks;
};

namespace machine {
// The one DOS of the process.
extern DosState dos;
}  // namespace machine

// The PC to power-on state (resetPc), then the DOS as at start-up: a fresh
// memory pool with the given layout, no files open (those left open are
// closed), an empty keyboard buffer, no injected faults, no shutdown hooks.
void resetMachine(PoolLayout layout = {}) noexcept;

}  // namespace arblex
