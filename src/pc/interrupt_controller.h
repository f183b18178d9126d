// The interrupt controller (ports 0x20/0x21): the mask register and the
// end-of-interrupt command. Requests are not latched: a masked timer tick is lost.
#pragma once
#include <atomic>
#include <cstdint>

#include "pc/event_count.h"

#include "pc/port_device.h"
#include "pc/port_numbers.h"

namespace arblex {

class InterruptController final : public PortDevice {
  public:
    static constexpr uint16_t commandPort = pcPort::picCommand;
    static constexpr uint16_t maskPort = pcPort::picMask;
    static constexpr uint8_t timerLine = 0x01;

    uint8_t in(uint16_t port) override;
    void out(uint16_t port, uint8_t value) override;

    uint8_t mask() const { return mask_.load(); }
    bool timerMasked() const { return (mask_.load() & timerLine) != 0; }
    uint32_t endOfInterrupts() const { return endOfInterrupts_.value(); }

  private:
    // A DOS machine's usual mask: timer, keyboard, cascade and floppy lines open.
    std::atomic<uint8_t> mask_{0xB8};
    EventCount endOfInterrupts_;
};

}  // namespace arblex
