#include "pc/bios.h"

#include <array>
#include <atomic>

namespace arblex {
namespace {

// Atomic because the host's interrupt context reads vector 8 from its own thread.
// A null entry stands for the system's own handler.
std::array<std::atomic<InterruptHandler>, 256> vectors{};

std::array<uint16_t, 4> printerPorts{};

}  // namespace

void systemTimerHandler() {}

InterruptHandler getInterruptVector(uint8_t number) {
    InterruptHandler handler = vectors[number].load();
    return handler == nullptr ? &systemTimerHandler : handler;
}

void setInterruptVector(uint8_t number, InterruptHandler handler) {
    vectors[number].store(handler);
}

uint16_t biosPrinterPort(uint8_t index) {
    return printerPorts[index & 3];
}

void setBiosPrinterPort(uint8_t index, uint16_t port) {
    printerPorts[index & 3] = port;
}

}  // namespace arblex
