// Speaker control (port 0x61): the bits are kept and read back; no sound is made.
#pragma once
#include <atomic>
#include <cstdint>

#include "pc/port_device.h"
#include "pc/port_numbers.h"

namespace arblex {

class SpeakerControl final : public PortDevice {
  public:
    static constexpr uint16_t port = pcPort::speaker;

    uint8_t in(uint16_t) override { return bits_.load(); }
    void out(uint16_t, uint8_t value) override { bits_ = value; }

  private:
    // Parity and channel checks off, timer 2 gate and speaker data off.
    std::atomic<uint8_t> bits_{0x0C};
};

}  // namespace arblex
