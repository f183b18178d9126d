#include "music/sound/playback.h"

#include "music/replayer/channel.h"
#include "music/replayer/song.h"
#include "music/sound/mixer.h"
#include "pc/interrupts.h"
#include "pc/ports.h"

namespace arblex {

const OutputDevice outputDevicesAtStart[outputDeviceCount] = {
    {{'R', 'e', 's', 'e', 'r', 'v', 'e', 'd'}, 0, 0},
    {{'S', 'B', 'l', 'a', 's', 't', 'e', 'r'}, 1, 0},
    {{'D', 'A', 'C', '-', 'L', 'P', 'T', '1'}, 2, 0},
    {{'D', 'A', 'C', '-', 'L', 'P', 'T', '2'}, 2, 0},
    {{'D', 'A', 'C', '-', 'L', 'P', 'T', '3'}, 2, 0},
    {{'D', 'A', 'C', '-', 'L', 'P', 'T', '4'}, 2, 0},
};
OutputDevice outputDevices[outputDeviceCount] = {
    outputDevicesAtStart[0], outputDevicesAtStart[1], outputDevicesAtStart[2],
    outputDevicesAtStart[3], outputDevicesAtStart[4], outputDevicesAtStart[5],
};
PlaybackState playbackState{};

namespace {

constexpr uint8_t timerVector = 8;
constexpr uint8_t allLinesMasked = 0xFF;
constexpr uint8_t speakerBits = 0x03;
constexpr uint8_t dspSpeakerOn = 0xD1;

void writeIrqMask(uint8_t mask) {
    disableInterrupts();
    outPort(pcPort::picMask, mask);
    enableInterrupts();
}

void writeTimerCount(uint16_t port, uint16_t count) {
    outPort(port, static_cast<uint8_t>(count & 0xFF));
    outPort(port, static_cast<uint8_t>(count >> 8));
}

// The reset pulse's pause: long enough for any DSP the host models.
void dspResetPause() {
    volatile uint8_t countdown = 10;
    while (countdown != 0) countdown = static_cast<uint8_t>(countdown - 1);
}

}  // namespace

void initPlayer(uint16_t forcedDevice) {
    playbackState.masterLevel = 255;
    songState.loopSong = 0;
    mixTiming.sampleRate = 15909;
    playbackState.deviceIndex = deviceReserved;
    playbackState.playerReady = 1;
    detectPrinterPorts();
    detectSoundBlaster();
    // An index outside the table keeps the automatic choice.
    if (forcedDevice != automaticDevice && forcedDevice < outputDeviceCount) {
        playbackState.deviceIndex = static_cast<uint8_t>(forcedDevice);
    }
}

void detectPrinterPorts() {
    playbackState.deviceIndex = deviceReserved;
    for (uint8_t n = 0; n < 4; ++n) {
        uint16_t port = biosPrinterPort(n);
        OutputDevice& dac = outputDevices[deviceFirstPrinterDac + n];
        dac.port = port;
        if (port != 0 && playbackState.deviceIndex == deviceReserved) {
            playbackState.deviceIndex = static_cast<uint8_t>(deviceFirstPrinterDac + n);
        }
    }
}

void detectSoundBlaster() {
    for (uint16_t base = 0x210; base <= 0x260; base = static_cast<uint16_t>(base + 0x10)) {
        outPort(base + pcPort::dspReset, 1);
        dspResetPause();
        outPort(base + pcPort::dspReset, 0);
        auto writePort = static_cast<uint16_t>(base + pcPort::dspWrite);
        if (waitDspReady(writePort)) {
            outPort(writePort, dspSpeakerOn);
            outputDevices[deviceSoundBlaster].port = writePort;
            playbackState.deviceIndex = deviceSoundBlaster;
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
    if (playbackState.playerReady != 1 || songState.songReady != 1) return false;
    stopPlayback();
    mixTiming.outputPort = outputDevices[playbackState.deviceIndex].port;
    hookTimer();
    return true;
}

void hookTimer() {
    playbackState.timerHooked = 1;
    playbackState.previousTimerHandler = getInterruptVector(timerVector);
    playbackState.savedIrqMask = inPort(pcPort::picMask);
    writeIrqMask(allLinesMasked);
    setInterruptVector(timerVector, &timerInterrupt);
    outPort(pcPort::timerControl, 0x34);
    writeTimerCount(pcPort::timer0, mixTiming.timerDivisor);
    outPort(pcPort::timerControl, 0x90);
    outPort(pcPort::speaker, inPort(pcPort::speaker) | speakerBits);
    // The interrupt side reads stopped and the voices' blocks: these writes
    // happen with it held off.
    disableInterrupts();
    outPort(pcPort::picMask, playbackState.savedIrqMask);
    songState.stopped = 0;
    refreshVoiceBlocks();
    enableInterrupts();
}

void stopPlayback() {
    if (playbackState.playerReady == 1 && playbackState.timerHooked == 1) {
        playbackState.timerHooked = 0;
        writeIrqMask(allLinesMasked);
        outPort(pcPort::speaker, static_cast<uint8_t>(inPort(pcPort::speaker) & ~speakerBits));
        outPort(pcPort::timerControl, 0x34);
        writeTimerCount(pcPort::timer0, 0);
        outPort(pcPort::timerControl, 0xB6);
        writeTimerCount(pcPort::timer2, 0x0533);
        setInterruptVector(timerVector, playbackState.previousTimerHandler);
        writeIrqMask(playbackState.savedIrqMask);
    }
    songState.stopped = 1;
}

void setChannelLevels() {
    for (ChannelState& channel : channels) {
        channel.level = static_cast<uint8_t>(playbackState.masterLevel & 0xFF);
    }
}

}  // namespace arblex
