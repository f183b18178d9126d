// What the VGA in 80x25 colour text mode holds: text memory, the 256-entry DAC
// and its index registers, the cursor, and the device behind the DAC and
// status ports. The services that act on it are in vga.h.
#pragma once
#include <cstdint>

#include "pc/display_snapshot.h"
#include "pc/port_device.h"

namespace arblex {

constexpr uint16_t dacReadIndexPort = 0x3C7;
constexpr uint16_t dacWriteIndexPort = 0x3C8;
constexpr uint16_t dacDataPort = 0x3C9;
constexpr uint16_t inputStatusPort = 0x3DA;
constexpr uint8_t retraceBit = 0x08;

struct VgaState {
    uint8_t textMemory[textMemoryBytes];
    uint8_t dac[dacBytes];
    uint8_t writeIndex;
    uint8_t writeComponent;
    uint8_t readIndex;
    uint8_t readComponent;
    uint8_t cursorRow;
    uint8_t cursorColumn;
    bool cursorVisible;
};

// The 64 EGA colours in entries 0-63 (the BIOS default for mode 3), black above.
constexpr void loadEgaColours(uint8_t* dac) {
    for (int i = 0; i < dacBytes; ++i) dac[i] = 0;
    for (int i = 0; i < 64; ++i) {
        auto bit = [i](int b) { return (i >> b) & 1; };
        dac[i * 3 + 0] = static_cast<uint8_t>(42 * bit(2) + 21 * bit(5));
        dac[i * 3 + 1] = static_cast<uint8_t>(42 * bit(1) + 21 * bit(4));
        dac[i * 3 + 2] = static_cast<uint8_t>(42 * bit(0) + 21 * bit(3));
    }
}

// Mode 3 as the BIOS leaves it: blank cells (32, 7), the default DAC, cursor
// visible at the top left.
constexpr VgaState mode3State() {
    VgaState s{};
    for (int i = 0; i < textMemoryBytes; i += 2) {
        s.textMemory[i] = ' ';
        s.textMemory[i + 1] = 7;
    }
    loadEgaColours(s.dac);
    s.cursorVisible = true;
    return s;
}

// What a presenter is handed of this state.
inline DisplaySnapshot snapshotOf(const VgaState& v) {
    return {v.textMemory, v.dac, v.cursorVisible, v.cursorRow, v.cursorColumn};
}

// The DAC's index and data ports and Input Status #1.
class VgaPorts final : public PortDevice {
  public:
    uint8_t in(uint16_t port) override;
    void out(uint16_t port, uint8_t value) override;

  private:
    uint8_t inputStatus();

    bool lastRetrace_ = false;
};

}  // namespace arblex
