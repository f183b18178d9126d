// An 8-bit DAC on a printer port: each byte written to the data register (the
// port's base) is one output sample. Status and control registers read as idle.
#pragma once
#include <atomic>
#include <cstdint>

#include "pc/port_device.h"
#include "pc/sample_latch.h"

namespace arblex {

class PrinterDac final : public PortDevice {
  public:
    constexpr explicit PrinterDac(SampleLatch& output) : output_(output) {}
    void setBase(uint16_t base) { base_ = base; }

    uint8_t in(uint16_t port) override { return port == base_ ? data_.load() : 0xFF; }
    void out(uint16_t port, uint8_t value) override {
        if (port != base_) return;
        data_ = value;
        output_.write(value);
    }

  private:
    SampleLatch& output_;
    uint16_t base_ = 0;
    std::atomic<uint8_t> data_{0};
};

}  // namespace arblex
