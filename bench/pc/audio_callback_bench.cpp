// Cost of one audio buffer in the interrupt context: the sample clock running
// the timer handler once per sample, with the port traffic of the mixer.
#include <benchmark/benchmark.h>

#include <array>

#include "pc/bios.h"
#include "pc/pc_state.h"
#include "pc/ports.h"
#include "pc/virtual_pc.h"

namespace arblex {
namespace {

void emptyHandler() {}

// The mixer's device side: status polls, direct output, end of interrupt.
void dspHandler() {
    static uint8_t sample = 0;
    while (inPort(0x22C) & 0x80) {
    }
    outPort(0x22C, 0x10);
    while (inPort(0x22C) & 0x80) {
    }
    outPort(0x22C, ++sample);
    outPort(0x20, 0x20);
}

void renderBuffers(benchmark::State& state, InterruptHandler handler) {
    resetPc();
    attachVirtualPc();
    attachSoundBlaster(true);
    setInterruptVector(8, handler);
    outPort(0x43, 0x34);
    outPort(0x40, 75);
    outPort(0x40, 0);
    outPort(0x21, 0xB8);
    SampleClock clock;
    std::array<uint8_t, 512> buffer{};
    for (auto _ : state) {
        clock.render(buffer.data(), buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
    // 512 samples last 32.2 ms at 15909 Hz
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(buffer.size()));
    resetPc();
}

void BM_Buffer512EmptyHandler(benchmark::State& state) {
    renderBuffers(state, &emptyHandler);
}
void BM_Buffer512DspHandler(benchmark::State& state) {
    renderBuffers(state, &dspHandler);
}
BENCHMARK(BM_Buffer512EmptyHandler);
BENCHMARK(BM_Buffer512DspHandler);

}  // namespace
}  // namespace arblex
