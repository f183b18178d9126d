/*
 * Stores and reads the PC's vector and printer-port tables; printer indexes wrap by masking, so 5
 * reaches entry 1.
 */
#include "pc/bios.h"

namespace arblex {

void systemTimerHandler() {}

void setInterruptVector(uint8_t number, InterruptHandler handler) {
    machine::pc.bios.vectors[number].store(handler);
}

uint16_t biosPrinterPort(uint8_t index) {
    return machine::pc.bios.printerPorts[index & 3];
}

void setBiosPrinterPort(uint8_t index, uint16_t port) {
    machine::pc.bios.printerPorts[index & 3] = port;
}

}  // namespace arblex
