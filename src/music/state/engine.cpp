/*
 * Holds the engine record and derives its timing. computeTiming needs sampleRate set first, and
 * periodToStep returns 0 until it has filled in stepConstant.
 */
#include "music/state/engine.h"

#include "pc/timer.h"

namespace arblex {

constinit MusicEngine machine::music{};

void resetMusic() {
    machine::music = MusicEngine{};
}

void computeTiming() {
    MixTiming& t = machine::music.mixTiming;
    // Integer division: 15909 / 50 gives 318 samples, so ticks come slightly faster than 50 Hz.
    t.samplesPerTick = t.sampleRate / 50;
    t.tickCountdown = t.samplesPerTick;
    t.stepScale = 768;
    t.timerDivisor = t.sampleRate != 0 ? static_cast<uint16_t>(timerInputClock / t.sampleRate) : 0;
    t.stepConstant = static_cast<uint32_t>(t.timerDivisor) * t.stepScale;
}

uint16_t periodToStep(uint16_t period) {
    return period == 0 ? 0 : static_cast<uint16_t>(machine::music.mixTiming.stepConstant / period);
}

void clearVoices() {
    for (Voice& v : machine::music.voices) v = Voice{};
    for (VoiceView& view : machine::music.voiceViews) view = VoiceView{};
}

}  // namespace arblex
