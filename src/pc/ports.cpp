/*
 * Edits the routing that inPort and outPort follow.
 */
#include "pc/ports.h"

namespace arblex {

void attachPortDevice(uint16_t first, uint16_t last, PortDevice* device) {
    PortSpace& space = machine::pc.ports;
    // The counter is 32 bits wide because a 16-bit one would wrap at last = 0xFFFF and never
    // finish. Assigning {device} also clears a fixed reading, so fixPortReading comes after
    // attaching.
    for (uint32_t port = first; port <= last; ++port) space.entries[port] = {device};
}

void fixPortReading(uint16_t port, uint8_t value) {
    PortEntry& entry = machine::pc.ports.entries[port];
    if (entry.device == nullptr) return;
    entry.fixedReading = true;
    entry.reading = value;
}

PortDevice* overridePorts(PortDevice* device) {
    PortSpace& space = machine::pc.ports;
    PortDevice* previous = space.overrideDevice;
    space.overrideDevice = device;
    return previous;
}

}  // namespace arblex
