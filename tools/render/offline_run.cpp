#include "offline_run.h"

#include <algorithm>

#include "dos/memory.h"
#include "music/module/loader.h"
#include "music/replayer/channel.h"
#include "music/replayer/song.h"
#include "music/reset.h"
#include "music/sound/mixer.h"
#include "music/sound/playback.h"
#include "pc/bios.h"
#include "pc/virtual_pc.h"

namespace arblex {
namespace {

// About 1 MB above the program, so any module up to that size loads.
constexpr PoolLayout offlinePool{0x0100, 0x10000};
constexpr uint16_t programParagraphs = 0x100;

}  // namespace

OfflineEngine::OfflineEngine() {
    resetEngineState();
    resetMemoryPool(offlinePool);
    resizeProgramBlock(programSegment(), programParagraphs);
    for (uint8_t n = 0; n < 4; ++n) setBiosPrinterPort(n, 0);
    // The same virtual PC the program plays through, with its Sound Blaster present.
    attachVirtualPc();
    attachSoundBlaster(true);
    initPlayer(automaticDevice);
}

OfflineEngine::~OfflineEngine() {
    releaseModule();
    attachSoundBlaster(false);
}

bool OfflineEngine::start(const char* modulePath, uint16_t& errorCode) {
    if (!loadModule(modulePath, errorCode)) return false;
    return startPlayback();
}

bool OfflineEngine::tickDue() const {
    return mixTiming.tickCountdown == 1 && songState.stopped == 0;
}

uint8_t OfflineEngine::interrupt() {
    getInterruptVector(8)();
    return virtualPc().output.value();
}

bool OfflineEngine::songEnded() const {
    return songState.stopped == 1;
}

bool renderSamples(OfflineEngine& engine, uint64_t maxSamples,
                   const std::function<bool(const uint8_t*, size_t)>& sink) {
    uint8_t piece[65536];
    uint64_t left = maxSamples;
    while (left > 0) {
        const size_t size = left < sizeof piece ? static_cast<size_t>(left) : sizeof piece;
        for (size_t n = 0; n < size; ++n) {
            const bool tick = engine.tickDue();
            piece[n] = engine.interrupt();
            if (tick && engine.songEnded()) {
                sink(piece, n + 1);
                return true;
            }
        }
        if (!sink(piece, size)) return false;
        left -= size;
    }
    return false;
}

bool renderSamples(OfflineEngine& engine, uint64_t maxSamples, std::vector<uint8_t>& samples) {
    return renderSamples(engine, maxSamples - std::min<uint64_t>(maxSamples, samples.size()),
                         [&samples](const uint8_t* piece, size_t size) {
                             samples.insert(samples.end(), piece, piece + size);
                             return true;
                         });
}

namespace {

// Runs the interrupt from tick to tick of the running song, reporting each
// tick with the song state from before it.
template <typename Report>
void traceTicksWith(OfflineEngine& engine, uint64_t maxTicks, std::FILE* out, Report report) {
    uint64_t n = 0;
    while (!engine.songEnded()) {
        if (n == maxTicks) {
            std::fprintf(out, "cut %llu\n", static_cast<unsigned long long>(n));
            return;
        }
        while (!engine.tickDue()) engine.interrupt();
        const SongState before = songState;
        engine.interrupt();
        ++n;
        report(n, before);
    }
    std::fprintf(out, "end %llu\n", static_cast<unsigned long long>(n));
}

}  // namespace

void traceRows(OfflineEngine& engine, uint64_t maxTicks, std::FILE* out) {
    traceTicksWith(engine, maxTicks, out, [out](uint64_t n, const SongState& before) {
        if (static_cast<uint8_t>(before.tick + 1) < before.speed) return;
        std::fprintf(out, "%llu %u %u %u %c\n", static_cast<unsigned long long>(n),
                     before.songPosition, before.rowOffset / 16u, songState.speed,
                     before.delayCount != 0 ? 'D' : 'F');
    });
}

void traceTicks(OfflineEngine& engine, uint64_t maxTicks, std::FILE* out) {
    traceTicksWith(engine, maxTicks, out, [out](uint64_t n, const SongState&) {
        std::fprintf(out, "%llu %u %u %u", static_cast<unsigned long long>(n),
                     songState.songPosition, songState.rowOffset / 16u, songState.tick);
        for (uint8_t c = 0; c < 4; ++c) {
            std::fprintf(out, " | %u %u %u %u", channels[c].period, channels[c].volume,
                         voices[c].step, voices[c].mixVolume);
        }
        std::fputc('\n', out);
    });
}

}  // namespace arblex
