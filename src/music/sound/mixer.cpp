#include "music/sound/mixer.h"

#include <cstring>

#include "dos/memory.h"
#include "music/replayer/song.h"
#include "music/sound/playback.h"
#include "pc/ports.h"

namespace arblex {

Voice voices[4]{};
MixTiming mixTiming{};

namespace {

constexpr uint8_t endOfInterrupt = 0x20;
constexpr uint8_t dspDirectOutput = 0x10;

// Host-side view of each voice's block, refreshed when the replayer names
// another block, so that the mixer does not look a block up per sample.
struct BlockView {
    uint16_t block;
    const uint8_t* data;
    uint32_t bytes;
};
BlockView blockViews[4]{};

const BlockView& viewOf(uint8_t n) {
    BlockView& view = blockViews[n];
    if (view.block != voices[n].sampleBlock) {
        view.block = voices[n].sampleBlock;
        view.data = blockData(view.block);
        view.bytes = view.data != nullptr ? blockBytes(view.block) : 0;
    }
    return view;
}

// One voice's contribution, -32..31; advances the voice.
int8_t voiceContribution(uint8_t n) {
    Voice& v = voices[n];
    uint16_t p = v.position;
    if (p >= v.end) {
        if (v.loopEnd == 0) return 0;
        p = v.loopStart;
        v.end = v.loopEnd;
    }
    unsigned fraction = v.fraction + (v.step & 0xFF);
    v.fraction = static_cast<uint8_t>(fraction);
    p = static_cast<uint16_t>(p + (v.step >> 8) + (fraction >> 8));
    v.position = p;
    // Loop points and ends may lie past the data: such bytes read as 0.
    const BlockView& view = viewOf(n);
    auto sample = static_cast<int8_t>(p < view.bytes ? view.data[p] : 0);
    return static_cast<int8_t>(static_cast<int16_t>(sample * v.mixVolume) >> 8);
}

}  // namespace

void computeTiming() {
    MixTiming& t = mixTiming;
    t.samplesPerTick = t.sampleRate / 50;
    t.tickCountdown = t.samplesPerTick;
    t.stepScale = 768;
    t.timerDivisor = t.sampleRate != 0 ? static_cast<uint16_t>(timerInputClock / t.sampleRate) : 0;
    t.stepConstant = static_cast<uint32_t>(t.timerDivisor) * t.stepScale;
}

void clearVoices() {
    std::memset(voices, 0, sizeof voices);
    std::memset(blockViews, 0, sizeof blockViews);
}

uint8_t mixSample() {
    uint8_t pairA = 0;  // voices 1 and 4
    uint8_t pairB = 0;  // voices 2 and 3
    for (uint8_t n = 0; n < 4; ++n) {
        if (voices[n].sampleBlock == 0) continue;
        auto contribution = static_cast<uint8_t>(voiceContribution(n));
        if (n == 0 || n == 3) {
            pairA = static_cast<uint8_t>(pairA + contribution);
        } else {
            pairB = static_cast<uint8_t>(pairB + contribution);
        }
    }
    return static_cast<uint8_t>(pairA + pairB) ^ 0x80;
}

void timerInterrupt() {
    const uint16_t port = mixTiming.outputPort;
    const uint8_t device = playbackState.deviceIndex;
    const bool soundBlaster = port != 0 && device == deviceSoundBlaster;
    if (soundBlaster) {
        waitDspReady(port);
        outPort(port, dspDirectOutput);
    }
    uint8_t sample = mixSample();
    if (soundBlaster) {
        waitDspReady(port);
        outPort(port, sample);
    } else if (port != 0 && device >= deviceFirstPrinterDac && device < outputDeviceCount) {
        outPort(port, sample);
    }
    outPort(pcPort::picCommand, endOfInterrupt);
    if (--mixTiming.tickCountdown == 0) {
        mixTiming.tickCountdown = mixTiming.samplesPerTick;
        sequencerTick();
    }
}

}  // namespace arblex
