// The PC's I/O port space. Devices of the virtual PC claim port ranges; tests
// put a recording bus in front of all of them.
#pragma once
#include <cstdint>

#include "pc/pc_state.h"
#include "pc/port_device.h"

namespace arblex {

inline uint8_t inPort(uint16_t port) {
    const PortSpace& space = machine::pc.ports;
    if (PortDevice* all = space.overrideDevice) return all->in(port);
    const PortEntry& entry = space.entries[port];
    if (entry.fixedReading) return entry.reading;
    return entry.device == nullptr ? 0xFF : entry.device->in(port);  // an open bus reads all ones
}

inline void outPort(uint16_t port, uint8_t value) {
    PortSpace& space = machine::pc.ports;
    if (PortDevice* all = space.overrideDevice) return all->out(port, value);
    if (PortDevice* device = space.entries[port].device) device->out(port, value);
}

// Claims ports first..last for a device of the virtual PC (nullptr frees them),
// before the interrupt context starts or after it has stopped.
void attachPortDevice(uint16_t first, uint16_t last, PortDevice* device);
// One port of an attached device always reads as value, without asking it.
void fixPortReading(uint16_t port, uint8_t value);
// Replaces the whole port space (nullptr gives it back); returns the previous override.
PortDevice* overridePorts(PortDevice* device);

}  // namespace arblex
