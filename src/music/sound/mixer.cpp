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

// Host-side view of each voice's block, so that the mixer does not look a
// block up per sample. Voices change their block only in a sequencer tick
// or in the foreground before playback starts: the views are refreshed after
// each tick and at the start, never per sample.
struct BlockView {
    const uint8_t* data;
    uint32_t bytes;
    uint16_t block;
};
BlockView blockViews[4]{};

void refreshView(BlockView& view, uint16_t block) {
    if (view.block == block) return;
    view.block = block;
    view.data = blockData(block);
    view.bytes = view.data != nullptr ? blockBytes(block) : 0;
}

// One voice's contribution, -32..31; advances the voice. Read into locals
// first: the sample bytes are chars and may alias anything.
inline int voiceContribution(Voice& v, const BlockView& view) {
    const uint16_t block = v.sampleBlock;
    if (block == 0) return 0;
    uint16_t p = v.position;
    if (p >= v.end) {
        if (v.loopEnd == 0) return 0;
        p = v.loopStart;
        v.end = v.loopEnd;
    }
    // position.fraction as one 16.8 number: adding the 8.8 step carries the
    // fraction's overflow into the position by itself.
    const uint32_t advanced = ((uint32_t{p} << 8) | v.fraction) + v.step;
    p = static_cast<uint16_t>(advanced >> 8);
    v.fraction = static_cast<uint8_t>(advanced);
    v.position = p;
    const int volume = v.mixVolume;
    // Loop points and ends may lie past the data: such bytes read as 0.
    const int sample = p < view.bytes ? static_cast<int8_t>(view.data[p]) : 0;
    return (sample * volume) >> 8;  // the product's high byte: its floor / 256
}

[[gnu::always_inline]] inline uint8_t mixVoices() {
    // The pairs (voices 1 and 4, 2 and 3) are 8-bit sums that never wrap, so
    // one sum of all four taken as 8 bits is the same byte.
    const int sum =
        voiceContribution(voices[0], blockViews[0]) + voiceContribution(voices[1], blockViews[1]) +
        voiceContribution(voices[2], blockViews[2]) + voiceContribution(voices[3], blockViews[3]);
    return static_cast<uint8_t>(sum) ^ 0x80;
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

void refreshVoiceBlocks() {
    for (uint8_t n = 0; n < 4; ++n) refreshView(blockViews[n], voices[n].sampleBlock);
}

uint8_t mixSample() {
    refreshVoiceBlocks();
    return mixVoices();
}

void timerInterrupt() {
    const uint16_t port = mixTiming.outputPort;
    const uint8_t device = playbackState.deviceIndex;
    const bool soundBlaster = port != 0 && device == deviceSoundBlaster;
    if (soundBlaster) {
        waitDspReady(port);
        outPort(port, dspDirectOutput);
    }
    uint8_t sample = mixVoices();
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
        refreshVoiceBlocks();
    }
}

}  // namespace arblex
