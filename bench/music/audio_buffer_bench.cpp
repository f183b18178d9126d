// CPU of the live program's audio callback: the sample clock filling one
// 512-sample buffer (32 ms of sound) with the engine's timer handler playing a
// real module, timed buffer by buffer; median and worst as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

#include "offline_run.h"
#include "pc/virtual_pc.h"
#include "shared_module.h"

namespace arblex {
namespace {

void audioBuffer512(benchmark::State& state, const char* name) {
    OfflineEngine engine;
    if (!startLoopingModule(state, engine, name)) return;
    SampleClock clock;
    std::array<uint8_t, 512> buffer{};
    std::vector<double> micros;
    for (auto _ : state) {
        const auto begun = std::chrono::steady_clock::now();
        clock.render(buffer.data(), buffer.size());
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begun)
                .count());
        benchmark::DoNotOptimize(buffer.data());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["worst_us"] = micros.back();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(buffer.size()));
}
BENCHMARK_CAPTURE(audioBuffer512, condom_corruption, "condom_corruption.mod")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(audioBuffer512, ode2ptk, "ode2ptk.mod")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace arblex
