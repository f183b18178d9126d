// The virtual PC's sound side on the port space: timer, interrupt controller,
// speaker control and the two sample sinks (their state is in pc_state.h), and
// the output's sample clock.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pc/pc_state.h"
#include "pc/ports.h"

namespace arblex {

// Timer, interrupt controller and speaker control on their ports.
void attachVirtualPc();
// The DSP answers at 0x220 only while present (the host output is open).
void attachSoundBlaster(bool present);
// Puts the DAC on a printer port's three registers (tests; a modern host has
// no printer port, so the BIOS table stays empty). 0 takes it off again.
void attachPrinterDac(uint16_t base);

// The output's sample clock: each output sample lasts as many timer input
// clocks as one period of channel 0 at the player's divisor of 75, so at that
// divisor the timer interrupt comes exactly once per sample.
class SampleClock {
  public:
    static constexpr uint32_t timerClocksPerSample = 75;
    static constexpr uint32_t sampleRate = timerInputClock / timerClocksPerSample;  // 15909

    // Fills out[0..count) with one latch reading per sample, running the
    // installed vector-8 handler whenever the timer is due and its line is open.
    // The caller holds the interrupt gate.
    void render(uint8_t* out, size_t count);

  private:
    uint32_t phase_ = 0;
    uint32_t reloadsSeen_ = 0;
};

}  // namespace arblex
