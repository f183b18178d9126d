#include "pc/bios.h"

#include <array>
#include <atomic>

namespace arblex {

namespace vectorTable {
std::array<std::atomic<InterruptHandler>, 256> vectors{};
}

namespace {

std::array<uint16_t, 4> printerPorts{};

}  // namespace

void systemTimerHandler() {}

void setInterruptVector(uint8_t number, InterruptHandler handler) {
    vectorTable::vectors[number].store(handler);
}

uint16_t biosPrinterPort(uint8_t index) {
    return printerPorts[index & 3];
}

void setBiosPrinterPort(uint8_t index, uint16_t port) {
    printerPorts[index & 3] = port;
}

}  // namespace arblex
