// Whole-song render speed through the timer-handler path, as a multiple of
// real time (the "x_realtime" counter: seconds of music per second).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "offline_run.h"
#include "pc/virtual_pc.h"

namespace arblex {
namespace {

void renderWholeSong(benchmark::State& state, const char* name) {
    std::string path = std::string(ARBLEX_SHARED_MODS) + "/" + name;
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("shared module missing");
        return;
    }
    uint64_t rendered = 0;
    std::vector<uint8_t> samples;
    // Reserved before the loop, at the figure handed to renderSamples, so that growing the vector
    // does not add copying to the measured time.
    samples.reserve(600u * SampleClock::sampleRate);
    for (auto _ : state) {
        // A fresh engine for every pass, so loading the module is measured along with the
        // rendering.
        OfflineEngine engine;
        uint16_t errorCode = 0;
        if (!engine.start(path.c_str(), errorCode)) {
            state.SkipWithError("module does not load");
            return;
        }
        samples.clear();
        renderSamples(engine, 600u * SampleClock::sampleRate, samples);
        rendered += samples.size();
    }
    // rendered adds up all passes because kIsRate divides by the time of the whole run: ten passes
    // of a 120-second song in 2 seconds give 1200 / 2 = 600. The next counter needs no sum, since
    // samples holds the last pass alone.
    state.counters["x_realtime"] = benchmark::Counter(
        static_cast<double>(rendered) / SampleClock::sampleRate, benchmark::Counter::kIsRate);
    state.counters["song_seconds"] = static_cast<double>(samples.size()) / SampleClock::sampleRate;
}
BENCHMARK_CAPTURE(renderWholeSong, condom_corruption, "condom_corruption.mod")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderWholeSong, tecnoballz_fridge, "tecnoballz-fridge-in-space.mod")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace arblex
