// A Sound Blaster DSP in direct-output mode: reset (base+6), read data (base+0xA),
// write status and commands (base+0xC), data available (base+0xE). It is always
// ready; after command 0x10 the next byte written is one output sample.
#pragma once
#include <cstdint>

#include "pc/port_device.h"
#include "pc/port_numbers.h"
#include "pc/sample_latch.h"

namespace arblex {

class SoundBlasterDsp final : public PortDevice {
  public:
    static constexpr uint16_t resetPort = pcPort::dspReset;
    static constexpr uint16_t readDataPort = 0xA;
    static constexpr uint16_t writePort = pcPort::dspWrite;
    static constexpr uint16_t dataAvailablePort = 0xE;
    static constexpr uint8_t resetAnswer = 0xAA;
    static constexpr uint8_t directOutput = 0x10;
    // Bit 7 clear: ready for a byte. It never changes, so the port space
    // answers it from its table (fixPortReading).
    static constexpr uint8_t writeStatusReady = 0x7F;

    constexpr SoundBlasterDsp(uint16_t base, SampleLatch& output) : base_(base), output_(output) {}
    uint16_t base() const { return base_; }
    bool speakerOn() const { return speakerOn_; }

    uint8_t in(uint16_t port) override;
    void out(uint16_t port, uint8_t value) override;

  private:
    void command(uint8_t value);

    uint16_t base_;
    SampleLatch& output_;
    bool resetting_ = false;
    bool answerPending_ = false;
    bool sampleNext_ = false;
    bool speakerOn_ = false;
};

}  // namespace arblex
