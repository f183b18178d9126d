// The PC's I/O port space. Devices of the virtual PC claim port ranges; tests
// put a recording bus in front of all of them.
#pragma once
#include <array>
#include <cstdint>

namespace arblex {

class PortDevice {
  public:
    virtual ~PortDevice() = default;
    virtual uint8_t in(uint16_t port) = 0;
    virtual void out(uint16_t port, uint8_t value) = 0;
};

// One entry per port number: a port access is a load and one call. A device
// may give a port a fixed reading (a status register that never changes), which
// is then answered from the table without a call. Devices are attached before
// the interrupt context starts and detached after it has stopped, so the
// table needs no lock.
struct PortEntry {
    PortDevice* device = nullptr;
    bool fixedReading = false;
    uint8_t reading = 0xFF;
};

namespace portSpace {
extern std::array<PortEntry, 0x10000> entries;
extern PortDevice* overrideDevice;
}  // namespace portSpace

inline uint8_t inPort(uint16_t port) {
    if (PortDevice* all = portSpace::overrideDevice) return all->in(port);
    const PortEntry& entry = portSpace::entries[port];
    if (entry.fixedReading) return entry.reading;
    return entry.device == nullptr ? 0xFF : entry.device->in(port);  // an open bus reads all ones
}

inline void outPort(uint16_t port, uint8_t value) {
    if (PortDevice* all = portSpace::overrideDevice) return all->out(port, value);
    if (PortDevice* device = portSpace::entries[port].device) device->out(port, value);
}

// Claims ports first..last for a device of the virtual PC (nullptr frees them),
// before the interrupt context starts or after it has stopped.
void attachPortDevice(uint16_t first, uint16_t last, PortDevice* device);
// One port of an attached device always reads as value, without asking it.
void fixPortReading(uint16_t port, uint8_t value);
// Replaces the whole port space (nullptr gives it back); returns the previous override.
PortDevice* overridePorts(PortDevice* device);

}  // namespace arblex
