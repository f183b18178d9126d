// The whole port space for an offline run: a Sound Blaster DSP at 0x220 that
// is always ready and hands over each sample byte, and plain latches for the
// timer, interrupt controller and speaker ports. Nothing else answers.
#pragma once
#include <cstdint>

#include "platform/ports.h"
#include "sound/playback.h"

namespace arblex {

class OfflineSoundBlaster : public PortBus {
  public:
    static constexpr uint16_t dspWritePort = 0x220 + pcPort::dspWrite;

    uint8_t in(uint16_t port) override {
        switch (port) {
            case dspWritePort:
                return 0x00;  // never busy
            case pcPort::picMask:
                return irqMask_;
            case pcPort::speaker:
                return speaker_;
            default:
                return 0xFF;  // an open bus: no DSP at the other bases
        }
    }

    void out(uint16_t port, uint8_t value) override {
        if (port == dspWritePort) {
            if (expectSample_) {
                sample_ = value;
                expectSample_ = false;
            } else if (value == 0x10) {
                expectSample_ = true;
            }
        } else if (port == pcPort::picMask) {
            irqMask_ = value;
        } else if (port == pcPort::speaker) {
            speaker_ = value;
        }
    }

    uint8_t lastSample() const { return sample_; }

  private:
    bool expectSample_ = false;
    uint8_t sample_ = 0x80;
    uint8_t irqMask_ = 0xB8;
    uint8_t speaker_ = 0x30;
};

}  // namespace arblex
