// Bytes the presenter writes to the terminal per frame, and the time to build them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host/terminal/terminal_frame.h"
#include "pc/vga.h"

namespace arblex {
namespace {

// Art-like rows: runs of block and shade characters in a few colours, then text.
std::vector<uint8_t> artRows(int rows) {
    // A row is 80 cells of two bytes, character then attribute.
    std::vector<uint8_t> cells(static_cast<size_t>(rows) * 160);
    const uint8_t glyphs[] = {219, 178, 177, 176, 220, 223, 32, 'a', 'e', 's'};
    for (size_t i = 0; i < cells.size(); i += 2) {
        // The run number seeds a fresh generator for each cell, so cells 12 to 17 all get seed 2
        // and draw the same glyph and attribute, and the data is the same on each execution.
        size_t run = i / 2 / 6;  // cells come in runs of six alike
        std::mt19937 cellRandom(static_cast<unsigned>(run));
        cells[i] = glyphs[cellRandom() % 10];
        cells[i + 1] = static_cast<uint8_t>(cellRandom() % 128);
    }
    return cells;
}

// The rows must hold textMemoryBytes from the offset on; the copy does not check.
VgaState displayWith(const std::vector<uint8_t>& rows, size_t offset) {
    VgaState v{};
    std::memcpy(v.textMemory, rows.data() + offset, textMemoryBytes);
    loadEgaColours(v.dac);
    return v;
}

// Alternates between two displays and reports the bytes of each frame.
void paintAlternating(benchmark::State& state, const VgaState& a, const VgaState& b) {
    TerminalFrame frame;
    std::string out;
    // The first paint fills the frame with a and is not counted. The loop then starts with b, so
    // each counted paint goes from one display to the other.
    frame.paint(snapshotOf(a), out);
    size_t bytes = 0;
    bool flip = false;
    for (auto _ : state) {
        out.clear();
        frame.paint(snapshotOf(flip ? a : b), out);
        flip = !flip;
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_frame"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}

void BM_FullRepaint(benchmark::State& state) {
    auto rows = artRows(25);
    VgaState v = displayWith(rows, 0);
    TerminalFrame frame;
    std::string out;
    size_t bytes = 0;
    for (auto _ : state) {
        out.clear();
        // Without this, each pass after the first would compare the display with itself, as
        // BM_NothingChanged does.
        frame.invalidate();
        frame.paint(snapshotOf(v), out);
        bytes += out.size();
    }
    state.counters["bytes_per_frame"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
    state.SetLabel("128 attributes; goal <= 1 ms a frame");
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_FadeStep(benchmark::State& state) {
    auto rows = artRows(25);
    VgaState a = displayWith(rows, 0);
    VgaState b = a;
    // Entry 0, the first three bytes, is left alone. The test for zero keeps a dark component from
    // wrapping to 255.
    for (int i = 3; i < 768; ++i) b.dac[i] = b.dac[i] > 0 ? static_cast<uint8_t>(b.dac[i] - 1) : 0;
    paintAlternating(state, a, b);
    state.SetLabel("128 attributes; goal <= 1 ms a frame");
}
BENCHMARK(BM_FadeStep)->Unit(benchmark::kMillisecond);

void BM_LineScroll(benchmark::State& state) {
    auto rows = artRows(60);
    // 160 bytes are one row, so the displays share 24 of their 25 rows.
    paintAlternating(state, displayWith(rows, 0), displayWith(rows, 160));
}
BENCHMARK(BM_LineScroll);

void BM_PageScroll(benchmark::State& state) {
    auto rows = artRows(60);
    // 1600 bytes are ten rows: rows 0 to 24 against 10 to 34, with 15 in common. The 60 rows made
    // leave room for that.
    paintAlternating(state, displayWith(rows, 0), displayWith(rows, 1600));
}
BENCHMARK(BM_PageScroll);

void BM_NothingChanged(benchmark::State& state) {
    auto rows = artRows(25);
    VgaState v = displayWith(rows, 0);
    // The same display on both sides leaves only the cost of finding no difference.
    paintAlternating(state, v, v);
}
BENCHMARK(BM_NothingChanged);

}  // namespace
}  // namespace arblex
