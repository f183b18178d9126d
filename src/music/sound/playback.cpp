/*
 * Picks an output device, then takes the timer interrupt over for the mixer and gives it back.
 * initPlayer probes the ports and leaves its choice in deviceIndex; startPlayback copies that
 * device's port into mixTiming and hooks the vector; stopPlayback undoes this from the handler and
 * mask that hookTimer saved. computeTiming has to run between initPlayer, which sets the sample
 * rate, and startPlayback, which programs the divisor without computing it.
 */
#include "music/sound/playback.h"

#include "music/sound/mixer.h"
#include "music/state/engine.h"
#include "pc/interrupts.h"
#include "pc/port_numbers.h"
#include "pc/ports.h"

namespace arblex {

namespace {

constexpr uint8_t timerVector = 8;
constexpr uint8_t allLinesMasked = 0xFF;
constexpr uint8_t speakerBits = 0x03;
constexpr uint8_t dspSpeakerOn = 0xD1;

// Returns with interrupts enabled whatever they were before, so it does not belong inside a
// disabled section.
void writeIrqMask(uint8_t mask) {
    disableInterrupts();
    outPort(pcPort::picMask, mask);
    enableInterrupts();
}

// Low byte first: 0x0533 goes out as 0x33, then 0x05.
void writeTimerCount(uint16_t port, uint16_t count) {
    outPort(port, static_cast<uint8_t>(count & 0xFF));
    outPort(port, static_cast<uint8_t>(count >> 8));
}

// The reset pulse's pause: long enough for any DSP the host models.
void dspResetPause() {
    // volatile keeps the compiler from removing a loop that has no other effect.
    volatile uint8_t countdown = 10;
    while (countdown != 0) countdown = static_cast<uint8_t>(countdown - 1);
}

}  // namespace

void initPlayer(uint16_t forcedDevice) {
    machine::music.playbackState.masterLevel = 255;
    machine::music.songState.loopSong = 0;
    machine::music.mixTiming.sampleRate = playerSampleRate;
    machine::music.playbackState.deviceIndex = deviceReserved;
    machine::music.playbackState.playerReady = 1;
    detectPrinterPorts();
    // Runs second so that a DSP wins over a printer port; in the other order detectPrinterPorts
    // would set deviceIndex back to reserved.
    detectSoundBlaster();
    // An index outside the table keeps the automatic choice.
    if (forcedDevice != automaticDevice && forcedDevice < outputDeviceCount) {
        machine::music.playbackState.deviceIndex = static_cast<uint8_t>(forcedDevice);
    }
}

// The lowest printer port that exists wins: with only entries 1 and 2 nonzero, deviceIndex becomes
// 3. All four table ports are rewritten, absent ones to 0.
void detectPrinterPorts() {
    machine::music.playbackState.deviceIndex = deviceReserved;
    for (uint8_t n = 0; n < 4; ++n) {
        uint16_t port = biosPrinterPort(n);
        OutputDevice& dac = machine::music.outputDevices[deviceFirstPrinterDac + n];
        dac.port = port;
        if (port != 0 && machine::music.playbackState.deviceIndex == deviceReserved) {
            machine::music.playbackState.deviceIndex =
                static_cast<uint8_t>(deviceFirstPrinterDac + n);
        }
    }
}

// The first base that answers ends the search; one at 0x220 is stored as its write port, 0x22C. An
// open bus reads 0xFF, so bit 7 never clears and such a base costs the full 2550 reads. If none
// answers, the earlier choice stands.
void detectSoundBlaster() {
    for (uint16_t base = 0x210; base <= 0x260; base = static_cast<uint16_t>(base + 0x10)) {
        outPort(base + pcPort::dspReset, 1);
        dspResetPause();
        outPort(base + pcPort::dspReset, 0);
        auto writePort = static_cast<uint16_t>(base + pcPort::dspWrite);
        if (waitDspReady(writePort)) {
            outPort(writePort, dspSpeakerOn);
            machine::music.outputDevices[deviceSoundBlaster].port = writePort;
            machine::music.playbackState.deviceIndex = deviceSoundBlaster;
            return;
        }
    }
}

// The reads after a first busy one: 10 x 255 in all.
bool waitDspReadyAfterBusy(uint16_t statusPort) {
    for (uint16_t reads = 1; reads < 10 * 255; ++reads) {
        if ((inPort(statusPort) & 0x80) == 0) return true;
    }
    return false;
}

bool startPlayback() {
    if (machine::music.playbackState.playerReady != 1 || machine::music.songState.songReady != 1)
        return false;
    // Unhooks a running player first; otherwise hookTimer would save timerInterrupt itself as the
    // previous handler.
    stopPlayback();
    // A port of 0, as the reserved device has, still plays: the interrupt mixes and clocks the
    // sequencer but sends no sample.
    machine::music.mixTiming.outputPort =
        machine::music.outputDevices[machine::music.playbackState.deviceIndex].port;
    hookTimer();
    return true;
}

void hookTimer() {
    machine::music.playbackState.timerHooked = 1;
    machine::music.playbackState.previousTimerHandler = getInterruptVector(timerVector);
    machine::music.playbackState.savedIrqMask = inPort(pcPort::picMask);
    // No tick may arrive while the vector and the timer's count are being changed.
    writeIrqMask(allLinesMasked);
    setInterruptVector(timerVector, &timerInterrupt);
    outPort(pcPort::timerControl, 0x34);
    writeTimerCount(pcPort::timer0, machine::music.mixTiming.timerDivisor);
    outPort(pcPort::timerControl, 0x90);
    outPort(pcPort::speaker, inPort(pcPort::speaker) | speakerBits);
    // The interrupt side reads stopped and the voices' blocks: these writes
    // happen with it held off.
    disableInterrupts();
    outPort(pcPort::picMask, machine::music.playbackState.savedIrqMask);
    machine::music.songState.stopped = 0;
    refreshVoiceBlocks();
    enableInterrupts();
}

// The hardware is restored only if the timer is hooked, so a repeated call just sets stopped
// again.
void stopPlayback() {
    if (machine::music.playbackState.playerReady == 1 &&
        machine::music.playbackState.timerHooked == 1) {
        machine::music.playbackState.timerHooked = 0;
        writeIrqMask(allLinesMasked);
        outPort(pcPort::speaker, static_cast<uint8_t>(inPort(pcPort::speaker) & ~speakerBits));
        outPort(pcPort::timerControl, 0x34);
        // The timer takes a count of 0 as 65536, its slowest rate, about 18.2 Hz.
        writeTimerCount(pcPort::timer0, 0);
        outPort(pcPort::timerControl, 0xB6);
        writeTimerCount(pcPort::timer2, 0x0533);
        // The old handler goes back before the mask reopens the line, so the next tick no longer
        // reaches the mixer.
        setInterruptVector(timerVector, machine::music.playbackState.previousTimerHandler);
        writeIrqMask(machine::music.playbackState.savedIrqMask);
    }
    machine::music.songState.stopped = 1;
}

}  // namespace arblex
