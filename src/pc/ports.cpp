#include "pc/ports.h"

#include <array>

namespace arblex {
namespace {

// One entry per port number: a port access is one load, whatever is attached.
// Devices are attached before the interrupt context starts and detached after
// it has stopped, so the table needs no lock.
std::array<PortDevice*, 0x10000> devices{};

PortDevice* overrideDevice = nullptr;

PortDevice* deviceFor(uint16_t port) {
    if (overrideDevice != nullptr) return overrideDevice;
    return devices[port];
}

}  // namespace

uint8_t inPort(uint16_t port) {
    PortDevice* device = deviceFor(port);
    return device == nullptr ? 0xFF : device->in(port);  // an open bus reads all ones
}

void outPort(uint16_t port, uint8_t value) {
    if (PortDevice* device = deviceFor(port)) device->out(port, value);
}

void attachPortDevice(uint16_t first, uint16_t last, PortDevice* device) {
    for (uint32_t port = first; port <= last; ++port) devices[port] = device;
}

PortDevice* overridePorts(PortDevice* device) {
    PortDevice* previous = overrideDevice;
    overrideDevice = device;
    return previous;
}

}  // namespace arblex
