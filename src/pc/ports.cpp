#include "pc/ports.h"

#include <vector>

namespace arblex {
namespace {

struct PortRange {
    uint16_t first;
    uint16_t last;
    PortDevice* device;
};

std::vector<PortRange>& ranges() {
    static std::vector<PortRange> table;
    return table;
}

PortDevice* overrideBus = nullptr;

PortDevice* deviceFor(uint16_t port) {
    if (overrideBus != nullptr) return overrideBus;
    for (const PortRange& range : ranges()) {
        if (port >= range.first && port <= range.last) return range.device;
    }
    return nullptr;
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
    for (PortRange& range : ranges()) {
        if (range.first == first && range.last == last) {
            range.device = device;
            return;
        }
    }
    ranges().push_back({first, last, device});
}

PortDevice* overridePorts(PortDevice* bus) {
    PortDevice* previous = overrideBus;
    overrideBus = bus;
    return previous;
}

}  // namespace arblex
