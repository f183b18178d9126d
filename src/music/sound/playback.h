// Output devices, their detection, and switching playback on and off.
#pragma once
#include <cstdint>

#include "pc/port_numbers.h"

#include "pc/bios.h"
#include "pc/ports.h"

namespace arblex {

struct OutputDevice {
    char name[8];  // fixed length, no terminator
    uint8_t kind;
    uint16_t port;
};

constexpr uint8_t outputDeviceCount = 6;
constexpr uint8_t deviceReserved = 0;
constexpr uint8_t deviceSoundBlaster = 1;
constexpr uint8_t deviceFirstPrinterDac = 2;
constexpr uint16_t automaticDevice = 255;

struct PlaybackState {
    uint8_t playerReady;
    uint8_t timerHooked;
    uint8_t savedIrqMask;
    uint8_t deviceIndex;
    uint16_t masterLevel;
    InterruptHandler previousTimerHandler;  // vector 8 as hookTimer found it
};

extern OutputDevice outputDevices[outputDeviceCount];
extern PlaybackState playbackState;
extern const OutputDevice outputDevicesAtStart[outputDeviceCount];

// Ports of the PC's timer, interrupt controller and speaker, and the DSP offsets.
// forcedDevice: 255 for the automatic choice, else the device index 0..5.
void initPlayer(uint16_t forcedDevice);
// Refuses (false) unless the player is initialised and a song is ready.
bool startPlayback();
// Safe in any state; afterwards the timer runs at its standard rate again.
void stopPlayback();
void setChannelLevels();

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
