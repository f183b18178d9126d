// What sits on the PC's I/O port space: a device answering reads and taking
// writes, and the table entry that routes one port number to it.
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
// table needs no lock. Every field starts as zero (reading means nothing until
// fixedReading is set), so the 64K-entry table takes no room in the program's
// initialised data.
struct PortEntry {
    PortDevice* device = nullptr;
    bool fixedReading = false;
    uint8_t reading = 0;
};

struct PortSpace {
    PortDevice* overrideDevice = nullptr;  // tests: one device in front of every port
    std::array<PortEntry, 0x10000> entries{};
};

}  // namespace arblex
