/*
 * Holds the machine state that the program expects of a PC: interrupt vectors and printer port
 * addresses.
 */
#include "platform/pc.h"

#include <array>
#include <atomic>

namespace arblex {
namespace {

// Atomic because the host's interrupt context reads vector 8 from its own thread.
std::array<std::atomic<InterruptHandler>, 256> vectors = [] {
    std::array<std::atomic<InterruptHandler>, 256> table;
    // Each vector starts at a handler that does nothing, so calling one nobody has set is
    // harmless.
    for (auto& entry : table) entry.store(&systemTimerHandler);
    return table;
}();

std::array<uint16_t, 4> printerPorts{};

}  // namespace

void systemTimerHandler() {}

InterruptHandler getInterruptVector(uint8_t number) { return vectors[number].load(); }

void setInterruptVector(uint8_t number, InterruptHandler handler) {
    vectors[number].store(handler);
}

// The mask keeps the index within four entries: 5 reads entry 1.
uint16_t biosPrinterPort(uint8_t index) { return printerPorts[index & 3]; }

void setBiosPrinterPort(uint8_t index, uint16_t port) { printerPorts[index & 3] = port; }

}  // namespace arblex
