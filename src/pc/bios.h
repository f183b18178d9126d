// The parts of the PC that are not I/O ports: the interrupt vector table and
// the BIOS data area's printer-port table. Ports are in ports.h.
#pragma once
#include <cstdint>

#include "pc/pc_state.h"

namespace arblex {

void systemTimerHandler();

// DOS get/set vector. Every vector starts as the system's own do-nothing handler.
inline InterruptHandler getInterruptVector(uint8_t number) {
    InterruptHandler handler = machine::pc.bios.vectors[number].load();
    return handler == nullptr ? &systemTimerHandler : handler;
}
void setInterruptVector(uint8_t number, InterruptHandler handler);

// The BIOS table of printer base ports at 0040:0008, four words; 0 = none.
uint16_t biosPrinterPort(uint8_t index);  // index 0..3
void setBiosPrinterPort(uint8_t index, uint16_t port);

}  // namespace arblex
