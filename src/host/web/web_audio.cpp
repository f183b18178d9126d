// The sound host of the page: the WebAudio callback when the browser gives us
// an AudioContext, else a silent clock run from the waiter.
#include "host/web/web_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>

#include "pc/interrupts.h"
#include "pc/virtual_pc.h"

namespace arblex {
namespace {

// ScriptProcessorNode buffers are at most 16384 frames.
constexpr size_t maxPull = 16384;
// After a long stall (a hidden tab) the silent clock skips ahead rather than
// running minutes of song in one go.
constexpr auto longestCatchUp = std::chrono::milliseconds(250);

enum class Mode { stopped, audio, silentClock };

// The foreground's disabled sections nest; the count is all the page needs.
class PageGate final : public InterruptGate {
  public:
    void disable() override { ++depth; }
    void enable() override { --depth; }
    int depth = 0;
};

struct WebAudio {
    Mode mode = Mode::stopped;
    PageGate gate;
    SampleClock clock;
    uint8_t buffer[maxPull];
    std::chrono::steady_clock::time_point silentStart{};
    uint64_t silentSamplesRun = 0;
};

WebAudio& host() {
    static WebAudio instance;
    return instance;
}

// Starts the page's audio graph on the AudioContext that the answering key
// created; 0 when there is none (refused, or no audio device).
EM_JS(int, arblex_open_audio, (),
      { return Module.arblexOpenAudio ? Module.arblexOpenAudio() : 0; });
EM_JS(void, arblex_close_audio, (), {
    if (Module.arblexCloseAudio) Module.arblexCloseAudio();
});

uint64_t samplesDue(std::chrono::steady_clock::duration elapsed) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    return static_cast<uint64_t>(ns) * SampleClock::sampleRate / 1'000'000'000u;
}

}  // namespace

const uint8_t* pullAudioSamples(size_t count) {
    WebAudio& h = host();
    count = std::min(count, maxPull);
    if (h.mode != Mode::audio) {
        std::fill_n(h.buffer, count, SampleLatch::silence);
    } else if (h.gate.depth > 0) {
        std::fill_n(h.buffer, count, virtualPc().output.value());
    } else {
        h.clock.render(h.buffer, count);
    }
    return h.buffer;
}

void runSilentSampleClock() {
    WebAudio& h = host();
    if (h.mode != Mode::silentClock || h.gate.depth > 0) return;
    const auto now = std::chrono::steady_clock::now();
    uint64_t due = samplesDue(now - h.silentStart);
    const uint64_t longest = samplesDue(longestCatchUp);
    if (due - h.silentSamplesRun > longest) h.silentSamplesRun = due - longest;
    while (h.silentSamplesRun < due) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(due - h.silentSamplesRun, maxPull));
        h.clock.render(h.buffer, n);
        h.silentSamplesRun += n;
    }
}

void startWebAudio() {
    WebAudio& h = host();
    if (h.mode != Mode::stopped) return;
    attachVirtualPc();
    virtualPc().output.reset();
    h.clock = SampleClock{};
    installInterruptGate(&h.gate);
    if (arblex_open_audio() != 0) {
        attachSoundBlaster(true);
        h.mode = Mode::audio;
    } else {
        attachSoundBlaster(false);
        h.mode = Mode::silentClock;
        h.silentStart = std::chrono::steady_clock::now();
        h.silentSamplesRun = 0;
    }
}

void stopWebAudio() {
    WebAudio& h = host();
    if (h.mode == Mode::audio) arblex_close_audio();
    h.mode = Mode::stopped;
    installInterruptGate(nullptr);
    attachSoundBlaster(false);
}

SoundOutput& webSoundOutput() {
    class WebSoundOutput final : public SoundOutput {
        void start() override { startWebAudio(); }
        void stop() override { stopWebAudio(); }
    };
    static WebSoundOutput instance;
    return instance;
}

}  // namespace arblex
