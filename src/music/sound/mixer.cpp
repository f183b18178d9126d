#include "music/sound/mixer.h"

#include "dos/memory.h"
#include "music/replayer/song.h"
#include "music/sound/playback.h"
#include "music/state/engine.h"
#include "pc/port_numbers.h"
#include "pc/ports.h"

namespace arblex {

namespace {

constexpr uint8_t endOfInterrupt = 0x20;
constexpr uint8_t dspDirectOutput = 0x10;

void refreshView(VoiceView& view, uint16_t block) {
    if (view.block == block) return;
    view.block = block;
    view.data = blockData(block);
    view.bytes = view.data != nullptr ? blockBytes(block) : 0;
}

// One voice's contribution, -32..31; advances the voice. Read into locals
// first: the sample bytes are chars and may alias anything.
inline int voiceContribution(Voice& v, const VoiceView& view) {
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
    Voice* const v = machine::music.voices;
    const VoiceView* const view = machine::music.voiceViews;
    const int sum = voiceContribution(v[0], view[0]) + voiceContribution(v[1], view[1]) +
                    voiceContribution(v[2], view[2]) + voiceContribution(v[3], view[3]);
    return static_cast<uint8_t>(sum) ^ 0x80;
}

}  // namespace

void refreshVoiceBlocks() {
    MusicEngine& m = machine::music;
    for (uint8_t n = 0; n < 4; ++n) refreshView(m.voiceViews[n], m.voices[n].sampleBlock);
}

uint8_t mixSample() {
    refreshVoiceBlocks();
    return mixVoices();
}

void timerInterrupt() {
    MixTiming& timing = machine::music.mixTiming;
    const uint16_t port = timing.outputPort;
    const uint8_t device = machine::music.playbackState.deviceIndex;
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
    if (--timing.tickCountdown == 0) {
        timing.tickCountdown = timing.samplesPerTick;
        // The one call from the sound side up into the replayer.
        sequencerTick();
        refreshVoiceBlocks();
    }
}

}  // namespace arblex
