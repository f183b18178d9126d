// Runs the music engine offline: a large memory pool, the virtual PC with its
// always-ready Sound Blaster at 0x220, and the installed timer handler called
// in a loop as the clock, as fast as the machine allows. The process has one
// PC and one music engine, so one OfflineEngine at a time drives them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <type_traits>
#include <vector>

#include "dos/memory.h"
#include "music/state/engine.h"
#include "pc/pc_state.h"

namespace arblex {

// About 1 MB above the program, so any module up to that size loads.
constexpr PoolLayout offlinePool{0x0100, 0x10000};
constexpr uint16_t offlineProgramParagraphs = 0x100;

class OfflineEngine {
  public:
    // The kit plays in the memory the program has: its pool, its own block cut
    // down as the program cuts it.
    explicit OfflineEngine(PoolLayout pool = offlinePool,
                           uint16_t programParagraphs = offlineProgramParagraphs);
    ~OfflineEngine();
    OfflineEngine(const OfflineEngine&) = delete;
    OfflineEngine& operator=(const OfflineEngine&) = delete;

    // loadModule, then startPlayback; on a failed load errorCode says why.
    bool start(const char* modulePath, uint16_t& errorCode);
    // True when the next interrupt runs a sequencer tick of the running song.
    bool tickDue() const;
    // One timer interrupt; the byte it sent to the DSP.
    uint8_t interrupt();
    bool songEnded() const;
    // Only the channels whose bits are set in mask (bit 0 for channel 1) are
    // heard from here on: the others' level is 0, so each mixes to nothing
    // and what is heard is their sum's share of the mix, to the sample.
    void hearOnly(uint8_t mask);
    // The engine's record, for traces and statistics.
    const MusicEngine& music() const { return music_; }

  private:
    VirtualPc& pc_ = machine::pc;
    MusicEngine& music_ = machine::music;
};

// The state a row-return check needs, taken just before a tick: the song's
// flow and each channel's pattern-loop count.
struct TickBefore {
    SongState song{};
    uint8_t loopCounts[4]{};
    static TickBefore of(const MusicEngine& m);
};
// True when the tick after this state fetches a row (not a delay pass).
bool fetchesRow(const SongState& before);

// Fills out[0..count) with one sample per interrupt, stopping after the one
// whose tick ended the song (then ended is true). The samples written.
size_t renderInto(OfflineEngine& engine, uint8_t* out, size_t count, bool& ended);
// Samples from the first interrupt on, up to and including the one whose tick
// ended the song, or maxSamples. True when the song ended.
bool renderSamples(OfflineEngine& engine, uint64_t maxSamples, std::vector<uint8_t>& samples);
// Runs the interrupt from tick to tick of the running song, at most maxTicks
// ticks, calling report(n, before) after tick n with the state from before
// it; a report that returns false stops the run there. The ticks played;
// ended says whether the song ended.
template <typename Report>
uint64_t runTicks(OfflineEngine& engine, uint64_t maxTicks, bool& ended, Report report) {
    uint64_t n = 0;
    while (!engine.songEnded() && n < maxTicks) {
        while (!engine.tickDue()) engine.interrupt();
        const TickBefore before = TickBefore::of(engine.music());
        engine.interrupt();
        ++n;
        if constexpr (std::is_same_v<decltype(report(n, before)), bool>) {
            if (!report(n, before)) break;
        } else {
            report(n, before);
        }
    }
    ended = engine.songEnded();
    return n;
}

// One line per row time, or per tick, then "end N" or "cut N".
void traceRows(OfflineEngine& engine, uint64_t maxTicks, std::FILE* out);
void traceTicks(OfflineEngine& engine, uint64_t maxTicks, std::FILE* out);

}  // namespace arblex
