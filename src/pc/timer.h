// The PC's interval timer (ports 0x40-0x43). Only what
// the sound side uses is modelled: counts and modes as written; channel 0's
// count paces the timer interrupt. Reading a counter is not modelled.
#pragma once
#include <atomic>
#include <cstdint>

#include "pc/port_device.h"
#include "pc/port_numbers.h"

namespace arblex {

// The timer's input clock in Hz; a channel divides it by its count.
constexpr uint32_t timerInputClock = 1193180;

class ProgrammableTimer final : public PortDevice {
  public:
    static constexpr uint16_t firstPort = pcPort::timer0;
    static constexpr uint16_t lastPort = pcPort::timerControl;

    uint8_t in(uint16_t port) override;
    void out(uint16_t port, uint8_t value) override;

    // Reload value of a channel, 1..65536 (a written 0 means 65536).
    uint32_t count(uint8_t channel) const { return channels_[channel].count.load(); }
    uint8_t mode(uint8_t channel) const { return channels_[channel].mode; }
    // False after a control byte until the channel's full count has been written.
    bool countLoaded(uint8_t channel) const { return channels_[channel].loaded; }
    // Bumped whenever channel 0 gets a new count, so its clock can restart the period.
    uint32_t channel0Reloads() const { return channel0Reloads_.load(); }

  private:
    enum Access : uint8_t { latch = 0, lowOnly = 1, highOnly = 2, lowThenHigh = 3 };
    struct Channel {
        uint8_t access = lowThenHigh;
        uint8_t mode = 0;
        bool highNext = false;
        bool loaded = true;
        uint8_t low = 0;
        std::atomic<uint32_t> count{65536};
    };
    void writeControl(uint8_t value);
    void writeData(uint8_t channel, uint8_t value);
    void load(uint8_t channel, uint32_t count);

    // As the BIOS leaves it: channel 0 at 18.2 Hz, channel 2 ready for a beep.
    Channel channels_[3] = {{.mode = 2}, {}, {.mode = 3, .count = 1331}};
    std::atomic<uint32_t> channel0Reloads_{0};
};

}  // namespace arblex
