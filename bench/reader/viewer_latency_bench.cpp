// Time from a key written to the terminal until the program's frame for it
// has arrived, and the bytes of that frame, for line and page scrolls.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "pty_session.h"

namespace arblex {
namespace {

using namespace std::chrono_literals;

constexpr const char* frameEnd = "\x1b[?2026l";

struct Reader {
    std::filesystem::path directory;
    std::unique_ptr<PtySession> session;

    // Opens article 9 (the longest) in the viewer, silently.
    Reader()
        : directory(std::filesystem::temp_directory_path() /
                    ("arblex-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(directory);
        session =
            std::make_unique<PtySession>(std::string(ARBLEX_BINARY_DIR) + "/arblex", directory,
                                         std::vector<std::string>{"SDL_AUDIODRIVER=dummy"});
        session->waitForText(4, "handle it?", 5s);
        session->send("n");
        session->waitFor([](const VtermScreen& s) { return s.cell(15, 25).foreground == 0xFFFFFF; },
                         10s);
        for (int k = 0; k < 9; ++k) session->send("\x1b[B");
        session->waitFor(
            [](const VtermScreen& s) { return s.rowText(18).find("Quartz") != std::string::npos; },
            5s);
        session->send("\r");
        session->waitForText(1, "Done-O-Meter", 5s);
    }
    ~Reader() {
        session.reset();
        std::filesystem::remove_all(directory);
    }

    // Sends the key and waits for the frame that follows it.
    size_t keyToFrame(const std::string& key) {
        size_t before = session->output().size();
        session->send(key);
        session->waitFor(
            [&](const VtermScreen&) {
                return session->output().find(frameEnd, before) != std::string::npos;
            },
            2s);
        return session->output().size() - before;
    }
};

void scrollBenchmark(benchmark::State& state, const std::string& forward, const std::string& back) {
    Reader reader;
    size_t bytes = 0;
    bool down = true;
    for (auto _ : state) {
        bytes += reader.keyToFrame(down ? forward : back);
        down = !down;
        // Let a retrace pass so that the next key finds the presenter idle, as a typing reader
        // does.
        state.PauseTiming();
        std::this_thread::sleep_for(20ms);
        state.ResumeTiming();
    }
    state.counters["bytes_per_frame"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}

void BM_LineScrollKeyToFrame(benchmark::State& state) {
    scrollBenchmark(state, "\x1b[B", "\x1b[A");
}
BENCHMARK(BM_LineScrollKeyToFrame)->Iterations(200)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_PageScrollKeyToFrame(benchmark::State& state) {
    scrollBenchmark(state, "\x1b[6~", "\x1b[5~");
}
BENCHMARK(BM_PageScrollKeyToFrame)->Iterations(200)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace arblex
