// The PC's I/O port space. Devices of the virtual PC claim port ranges; tests
// put a recording bus in front of all of them.
#pragma once
#include <cstdint>

namespace arblex {

class PortDevice {
  public:
    virtual ~PortDevice() = default;
    virtual uint8_t in(uint16_t port) = 0;
    virtual void out(uint16_t port, uint8_t value) = 0;
};

uint8_t inPort(uint16_t port);
void outPort(uint16_t port, uint8_t value);

// Claims ports first..last for a device of the virtual PC (nullptr frees them),
// before the interrupt context starts or after it has stopped.
void attachPortDevice(uint16_t first, uint16_t last, PortDevice* device);
// Replaces the whole port space (nullptr gives it back); returns the previous override.
PortDevice* overridePorts(PortDevice* device);

}  // namespace arblex
