// The parts of the PC that are not I/O ports: the interrupt vector table and
// the BIOS data area's printer-port table. Ports are in ports.h.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>

namespace arblex {

using InterruptHandler = void (*)();

void systemTimerHandler();

// Atomic because the host's interrupt context reads vector 8 from its own
// thread, once per sample. A null entry stands for the system's own handler.
namespace vectorTable {
extern std::array<std::atomic<InterruptHandler>, 256> vectors;
}

// DOS get/set vector. Every vector starts as the system's own do-nothing handler.
inline InterruptHandler getInterruptVector(uint8_t number) {
    InterruptHandler handler = vectorTable::vectors[number].load();
    return handler == nullptr ? &systemTimerHandler : handler;
}
void setInterruptVector(uint8_t number, InterruptHandler handler);

// The BIOS table of printer base ports at 0040:0008, four words; 0 = none.
uint16_t biosPrinterPort(uint8_t index);  // index 0..3
void setBiosPrinterPort(uint8_t index, uint16_t port);

}  // namespace arblex
