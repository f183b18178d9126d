// The output devices the player knows and the state of playback.
#pragma once
#include <cstdint>

#include "pc/bios.h"  // InterruptHandler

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

// The table as the program starts with it; detection fills in the ports.
constexpr OutputDevice outputDevicesAtStart[outputDeviceCount] = {
    {{'R', 'e', 's', 'e', 'r', 'v', 'e', 'd'}, 0, 0},
    {{'S', 'B', 'l', 'a', 's', 't', 'e', 'r'}, 1, 0},
    {{'D', 'A', 'C', '-', 'L', 'P', 'T', '1'}, 2, 0},
    {{'D', 'A', 'C', '-', 'L', 'P', 'T', '2'}, 2, 0},
    {{'D', 'A', 'C', '-', 'L', 'P', 'T', '3'}, 2, 0},
    {{'D', 'A', 'C', '-', 'L', 'P', 'T', '4'}, 2, 0},
};

}  // namespace arblex
