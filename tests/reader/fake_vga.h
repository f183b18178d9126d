// A DAC and retrace signal behind the port bus that records what the reader
// does with them: palette writes, interrupt holds and retrace waits. It takes
// the machine from start-up state and leaves it so.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dos/dos_state.h"
#include "pc/interrupts.h"
#include "pc/ports.h"
#include "pc/vga.h"

namespace arblex {

class FakeVga final : public PortDevice, public InterruptGate {
  public:
    FakeVga() {
        resetMachine();
        overridePorts(this);
        installInterruptGate(this);
    }
    ~FakeVga() override { resetMachine(); }

    uint8_t in(uint16_t port) override {
        if (port == inputStatusPort) {
            // The signal changes on every read: retrace, display, retrace...
            retrace_ = !retrace_;
            if (retrace_) ++retraceStarts;
            return retrace_ ? retraceBit : 0;
        }
        if (port == dacDataPort) {
            ++dacReads;
            uint8_t value = dac[readIndex_ * 3 + readComponent_];
            advance(readIndex_, readComponent_);
            return value;
        }
        return 0xFF;
    }

    void out(uint16_t port, uint8_t value) override {
        if (port == dacWriteIndexPort) {
            writeIndex_ = value;
            writeComponent_ = 0;
        } else if (port == dacReadIndexPort) {
            readIndex_ = value;
            readComponent_ = 0;
        } else if (port == dacDataPort) {
            ++dacWrites;
            if (held_) ++heldWrites;
            dac[writeIndex_ * 3 + writeComponent_] = value;
            advance(writeIndex_, writeComponent_);
        }
    }

    void disable() override { held_ = true; }
    void enable() override { held_ = false; }

    std::array<uint8_t, 768> dac{};
    int retraceStarts = 0;
    int dacWrites = 0;
    int dacReads = 0;
    int heldWrites = 0;

  private:
    static void advance(uint8_t& index, uint8_t& component) {
        if (++component == 3) {
            component = 0;
            ++index;
        }
    }
    bool retrace_ = true;
    bool held_ = false;
    uint8_t writeIndex_ = 0, writeComponent_ = 0, readIndex_ = 0, readComponent_ = 0;
};

}  // namespace arblex
