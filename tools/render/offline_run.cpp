/*
 * Drives the music engine without real time by calling the timer interrupt handler in a loop, each
 * call yielding one output byte. An OfflineEngine sets up the process-wide machine and music
 * state, start loads a module into it, and the render and trace functions then step it forward.
 * Since that state is shared, every step moves the same song on, and a render or trace continues
 * from where the last one stopped.
 */
#include "offline_run.h"

#include <algorithm>
#include <stdexcept>

#include "dos/dos_state.h"
#include "dos/memory.h"
#include "music/player.h"
#include "music/replayer/song.h"
#include "music/sound/playback.h"
#include "music/state/engine.h"
#include "pc/bios.h"
#include "pc/virtual_pc.h"

namespace arblex {
namespace {

// Guards the process-wide PC and music state: set while an OfflineEngine exists.
bool engineLive = false;

}  // namespace

OfflineEngine::OfflineEngine(PoolLayout pool, uint16_t programParagraphs) {
    // Thrown before anything is reset, so the engine already running keeps its state. The
    // destructor does not run for an object whose constructor threw, so the flag stays set for the
    // first one.
    if (engineLive) throw std::logic_error("one OfflineEngine at a time: the process has one PC");
    engineLive = true;
    resetMachine(pool);
    resetMusic();
    resizeProgramBlock(programSegment(), programParagraphs);
    // The same virtual PC the program plays through, with its Sound Blaster present.
    attachVirtualPc();
    attachSoundBlaster(true);
    initPlayer(automaticDevice);
}

OfflineEngine::~OfflineEngine() {
    releaseModule();
    attachSoundBlaster(false);
    engineLive = false;
}

bool OfflineEngine::start(const char* modulePath, uint16_t& errorCode) {
    if (!loadModule(modulePath, errorCode)) return false;
    return startPlayback();
}

// A countdown of 1 means the coming interrupt uses it up and runs the tick. Ask before the
// interrupt, as the interrupt changes the countdown.
bool OfflineEngine::tickDue() const {
    return music_.mixTiming.tickCountdown == 1 && music_.songState.stopped == 0;
}

uint8_t OfflineEngine::interrupt() {
    getInterruptVector(8)();
    return pc_.output.value();
}

bool OfflineEngine::songEnded() const {
    return music_.songState.stopped == 1;
}

TickBefore TickBefore::of(const MusicEngine& m) {
    TickBefore before;
    before.song = m.songState;
    for (size_t c = 0; c < 4; ++c) before.loopCounts[c] = m.channels[c].loopCount;
    return before;
}

// At speed 6, tick 4 gives 5 and no fetch, while tick 5 gives 6 and fetches, unless a pattern
// delay is still counting. The cast keeps the sum in a byte, so tick 255 wraps to 0.
bool fetchesRow(const SongState& before) {
    return static_cast<uint8_t>(before.tick + 1) >= before.speed && before.delayCount == 0;
}

void OfflineEngine::hearOnly(uint8_t mask) {
    for (size_t c = 0; c < 4; ++c) {
        // Mask 5 (binary 0101) keeps channels 1 and 3 and silences 2 and 4. The old levels are not
        // saved, so a later call with a wider mask does not bring a channel back.
        if ((mask >> c & 1) != 0) continue;
        music_.channels[c].level = 0;
        music_.voices[c].mixVolume = 0;
    }
}

size_t renderInto(OfflineEngine& engine, uint8_t* out, size_t count, bool& ended) {
    // Only this foreground loop switches the vector, so it is read once.
    const InterruptHandler handler = getInterruptVector(8);
    const SampleLatch& output = machine::pc.output;
    ended = false;
    for (size_t i = 0; i < count; ++i) {
        // Read before the handler runs, because afterwards the countdown has moved on. The end of
        // the song is then looked at only after samples that ran a tick.
        const bool tick = engine.tickDue();
        handler();
        out[i] = output.value();
        if (tick && engine.songEnded()) {
            ended = true;
            return i + 1;
        }
    }
    return count;
}

bool renderSamples(OfflineEngine& engine, uint64_t maxSamples, std::vector<uint8_t>& samples) {
    constexpr size_t chunk = 1 << 16;
    bool ended = false;
    while (!ended && samples.size() < maxSamples) {
        const size_t start = samples.size();
        samples.resize(start + static_cast<size_t>(std::min<uint64_t>(chunk, maxSamples - start)));
        // The buffer is grown by a whole chunk, then cut to what was written, so a song ending
        // inside the chunk leaves no filler. A limit of 100000 on an empty vector takes chunks of
        // 65536 and 34464; samples already in the vector count towards the limit.
        samples.resize(start +
                       renderInto(engine, samples.data() + start, samples.size() - start, ended));
    }
    return ended;
}

namespace {

template <typename Report>
void traceTicksWith(OfflineEngine& engine, uint64_t maxTicks, std::FILE* out, Report report) {
    bool ended = false;
    uint64_t n = runTicks(engine, maxTicks, ended, report);
    std::fprintf(out, "%s %llu\n", ended ? "end" : "cut", static_cast<unsigned long long>(n));
}

}  // namespace

void traceRows(OfflineEngine& engine, uint64_t maxTicks, std::FILE* out) {
    const SongState& song = engine.music().songState;
    traceTicksWith(engine, maxTicks, out, [out, &song](uint64_t n, const TickBefore& tick) {
        const SongState& before = tick.song;
        // Only the last tick of a row's time prints. Position and row come from before the tick,
        // which may move them on, while the speed is the one in force after it. A row is 16 bytes,
        // so offset 48 is row 3. D marks a pass spent on a pattern delay, F one that fetches a
        // row.
        if (static_cast<uint8_t>(before.tick + 1) < before.speed) return;
        std::fprintf(out, "%llu %u %u %u %c\n", static_cast<unsigned long long>(n),
                     before.songPosition, before.rowOffset / 16u, song.speed,
                     before.delayCount != 0 ? 'D' : 'F');
    });
}

void traceTicks(OfflineEngine& engine, uint64_t maxTicks, std::FILE* out) {
    const MusicEngine& m = engine.music();
    // Unlike the row trace, all values here are read after the tick, so the state before it goes
    // unused.
    traceTicksWith(engine, maxTicks, out, [out, &m](uint64_t n, const TickBefore&) {
        std::fprintf(out, "%llu %u %u %u", static_cast<unsigned long long>(n),
                     m.songState.songPosition, m.songState.rowOffset / 16u, m.songState.tick);
        for (uint8_t c = 0; c < 4; ++c) {
            std::fprintf(out, " | %u %u %u %u", m.channels[c].period, m.channels[c].volume,
                         m.voices[c].step, m.voices[c].mixVolume);
        }
        std::fputc('\n', out);
    });
}

}  // namespace arblex
