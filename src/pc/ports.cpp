#include "pc/ports.h"

namespace arblex {

namespace portSpace {
std::array<PortEntry, 0x10000> entries{};
PortDevice* overrideDevice = nullptr;
}  // namespace portSpace

void attachPortDevice(uint16_t first, uint16_t last, PortDevice* device) {
    for (uint32_t port = first; port <= last; ++port) portSpace::entries[port] = {device};
}

void fixPortReading(uint16_t port, uint8_t value) {
    PortEntry& entry = portSpace::entries[port];
    if (entry.device == nullptr) return;
    entry.fixedReading = true;
    entry.reading = value;
}

PortDevice* overridePorts(PortDevice* device) {
    PortDevice* previous = portSpace::overrideDevice;
    portSpace::overrideDevice = device;
    return previous;
}

}  // namespace arblex
