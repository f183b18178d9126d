// Output devices, their detection, and switching playback on and off.
#pragma once
#include <cstdint>

#include "music/state/output_state.h"
#include "pc/ports.h"

namespace arblex {

// Ports of the PC's timer, interrupt controller and speaker, and the DSP offsets.
// forcedDevice: 255 for the automatic choice, else the device index 0..5.
void initPlayer(uint16_t forcedDevice);
// Refuses (false) unless the player is initialised and a song is ready.
bool startPlayback();
// Safe in any state; afterwards the timer runs at its standard rate again.
void stopPlayback();

void detectPrinterPorts();
void detectSoundBlaster();
// Polls a DSP write-status port up to 10 x 255 times for bit 7 clear. The
// interrupt calls it twice per sample; a ready DSP answers the first read.
bool waitDspReadyAfterBusy(uint16_t statusPort);
inline bool waitDspReady(uint16_t statusPort) {
    return (inPort(statusPort) & 0x80) == 0 || waitDspReadyAfterBusy(statusPort);
}
void hookTimer();

}  // namespace arblex
