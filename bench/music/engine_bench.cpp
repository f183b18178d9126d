// Cost of the interrupt side: one timerInterrupt with four voices playing, one
// mixed sample alone, and one sequencerTick of a busy song.
#include <benchmark/benchmark.h>

#include <cstring>

#include "dos/memory.h"
#include "music/replayer/channel.h"
#include "music/replayer/song.h"
#include "music/sound/mixer.h"
#include "music/sound/playback.h"
#include "offline_run.h"
#include "shared_module.h"

namespace arblex {
namespace {

// Four looping voices at different steps over a 16 KB block each.
struct FourVoices {
    OfflineEngine engine;
    FourVoices() {
        machine::music.mixTiming.sampleRate = playerSampleRate;
        computeTiming();
        machine::music.mixTiming.outputPort = 0x22C;
        machine::music.playbackState.deviceIndex = deviceSoundBlaster;
        for (uint8_t n = 0; n < 4; ++n) {
            uint16_t block = 0;
            allocBlock(1024, block);
            for (uint32_t i = 0; i < 16384; ++i) blockData(block)[i] = static_cast<uint8_t>(i * 7);
            machine::music.voices[n] = Voice{
                block, 0, 100, 16000, static_cast<uint16_t>(0x86 + 0x40 * n), 16384, 0, 50, 1};
        }
        refreshVoiceBlocks();
    }
};

void timerInterruptFourVoices(benchmark::State& state) {
    FourVoices setup;
    for (auto _ : state) {
        timerInterrupt();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(timerInterruptFourVoices);

void mixSampleFourVoices(benchmark::State& state) {
    FourVoices setup;
    for (auto _ : state) benchmark::DoNotOptimize(mixSample());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(mixSampleFourVoices);

// A real module with many effects, looping so that the song never ends.
void sequencerTickPerTick(benchmark::State& state) {
    OfflineEngine engine;
    if (!startLoopingModule(state, engine, "ode2ptk.mod")) return;
    for (auto _ : state) {
        sequencerTick();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(sequencerTickPerTick);

}  // namespace
}  // namespace arblex
