// The virtual PC as a whole: the one record of the three hooks a host installs
// into it (the waiter, the interrupt gate, the sound output; their own headers
// declare how the logic calls them) and the reset of everything its parts hold
// between calls (the port space, the vectors and BIOS data, the VGA).
#pragma once
#include "pc/interrupts.h"
#include "pc/sound_output.h"
#include "pc/waiter.h"

namespace arblex {

struct HostHooks {
    Waiter* waiter = nullptr;
    InterruptGate* gate = nullptr;
    SoundOutput* soundOutput = nullptr;
};
// Installs all three at once; a null hook restores the default.
void installHostHooks(const HostHooks& hooks);

// Back to the state after power-on, for tests and tools that use the machine
// more than once in a process: no port override, every vector the system's
// own, no printer ports in the BIOS table, the VGA in mode 3, no host hooks.
// Devices stay attached where they are.
void resetPc();

}  // namespace arblex
