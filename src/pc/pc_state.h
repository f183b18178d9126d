// The virtual PC as one record: everything its parts hold between calls (the
// port space, the vector table and BIOS data, the timer, interrupt controller,
// speaker and sound devices, the VGA) and the three hooks a host installs into
// it (the waiter, the interrupt gate, the sound output; their own headers
// declare how the logic calls them). The parts' own headers keep their
// services; this is where their state lives.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>

#include "pc/interrupt_controller.h"
#include "pc/interrupts.h"
#include "pc/port_device.h"
#include "pc/printer_dac.h"
#include "pc/sample_latch.h"
#include "pc/sound_blaster.h"
#include "pc/sound_output.h"
#include "pc/speaker.h"
#include "pc/timer.h"
#include "pc/vga_state.h"
#include "pc/waiter.h"

namespace arblex {

using InterruptHandler = void (*)();

// Set while no interrupt context runs (before the audio output starts, after
// it has stopped), so plain pointers suffice.
struct HostHooks {
    Waiter* waiter = nullptr;
    InterruptGate* gate = nullptr;
    SoundOutput* soundOutput = nullptr;
};

struct BiosData {
    // Atomic because the host's interrupt context reads vector 8 from its own
    // thread, once per sample. A null entry stands for the system's own handler.
    std::array<std::atomic<InterruptHandler>, 256> vectors{};
    // The printer base ports at 0040:0008; 0 = none.
    std::array<uint16_t, 4> printerPorts{};
};

struct VirtualPc {
    static constexpr uint16_t soundBlasterBase = 0x220;

    PortSpace ports;
    BiosData bios;
    ProgrammableTimer timer;
    InterruptController interruptController;
    SpeakerControl speaker;
    SampleLatch output;  // where both sample sinks put their bytes
    SoundBlasterDsp soundBlaster{soundBlasterBase, output};
    PrinterDac printerDac{output};
    uint16_t printerDacBase = 0;  // 0: not on a port
    VgaState vga = mode3State();
    VgaPorts vgaPorts;
    HostHooks hooks;
};

namespace machine {
// The one PC of the process. Initialized at compile time, so it is whole
// before any code runs, and every part is at a fixed address: a port access
// is a load from the table, not a pointer to follow first.
extern constinit VirtualPc pc;
}  // namespace machine

inline VirtualPc& virtualPc() {
    return machine::pc;
}

// Back to the state at power-on, for tests and tools that use the machine more
// than once in a process: nothing on the ports and no override, every vector
// the system's own, no printer ports in the BIOS table, every device as the
// BIOS leaves it, the VGA in mode 3, no host hooks.
void resetPc();

}  // namespace arblex
