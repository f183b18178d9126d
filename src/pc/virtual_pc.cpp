/*
 * Puts the PC's devices on their ports and turns timer periods into audio samples. The attach
 * functions claim port ranges for devices that live in virtualPc(). SampleClock::render then
 * advances the timer, calls the interrupt handler when it is due, and reads the latch the sound
 * devices write to.
 */
#include "pc/virtual_pc.h"

#include "pc/bios.h"

namespace arblex {
namespace {

constexpr uint8_t timerVector = 8;
constexpr uint16_t dspLastOffset = 0xF;
constexpr uint16_t printerRegisters = 3;

}  // namespace

void attachVirtualPc() {
    VirtualPc& pc = virtualPc();
    attachPortDevice(ProgrammableTimer::firstPort, ProgrammableTimer::lastPort, &pc.timer);
    attachPortDevice(InterruptController::commandPort, InterruptController::maskPort,
                     &pc.interruptController);
    attachPortDevice(SpeakerControl::port, SpeakerControl::port, &pc.speaker);
}

void attachSoundBlaster(bool present) {
    VirtualPc& pc = virtualPc();
    const uint16_t base = VirtualPc::soundBlasterBase;
    attachPortDevice(base, base + dspLastOffset, present ? &pc.soundBlaster : nullptr);
    fixPortReading(base + SoundBlasterDsp::writePort, SoundBlasterDsp::writeStatusReady);
}

void attachPrinterDac(uint16_t base) {
    VirtualPc& pc = virtualPc();
    // The old range is released first, so a DAC that moves does not stay attached at two bases.
    if (pc.printerDacBase != 0) {
        attachPortDevice(pc.printerDacBase, pc.printerDacBase + printerRegisters - 1, nullptr);
    }
    pc.printerDacBase = base;
    pc.printerDac.setBase(base);
    if (base != 0) attachPortDevice(base, base + printerRegisters - 1, &pc.printerDac);
}

void SampleClock::render(uint8_t* out, size_t count) {
    VirtualPc& pc = virtualPc();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t reloads = pc.timer.channel0Reloads();
        if (reloads != reloadsSeen_) {  // a new count starts a fresh period
            reloadsSeen_ = reloads;
            phase_ = 0;
        }
        // Read once per sample: a count the handler loads below takes effect with the next sample,
        // from phase 0.
        const uint32_t period = pc.timer.count(0);
        phase_ += timerClocksPerSample;
        // The remainder carries over, so the average rate stays exact: with a count of 100,
        // samples 2, 3 and 4 of every four fire. A count below 75 can fire more than once in a
        // sample.
        while (phase_ >= period) {
            phase_ -= period;
            // While the line is masked, periods still pass and their interrupts are dropped, not
            // saved up.
            if (!pc.interruptController.timerMasked()) getInterruptVector(timerVector)();
        }
        // Read after the handler has run, so a byte it writes is heard in this same sample.
        out[i] = pc.output.value();
    }
}

}  // namespace arblex
