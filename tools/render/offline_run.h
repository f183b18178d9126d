// Runs the music engine offline: a large memory pool, the virtual PC with its
// always-ready Sound Blaster at 0x220, and the installed timer handler called
// in a loop as the clock, as fast as the machine allows.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace arblex {

class OfflineEngine {
  public:
    OfflineEngine();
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
};

// Samples from the first interrupt on, up to and including the one whose tick
// ended the song, or maxSamples. True when the song ended.
bool renderSamples(OfflineEngine& engine, uint64_t maxSamples, std::vector<uint8_t>& samples);
// The same stream handed to sink piece by piece, in constant memory; a false
// from the sink stops the render. True when the song ended.
bool renderSamples(OfflineEngine& engine, uint64_t maxSamples,
                   const std::function<bool(const uint8_t*, size_t)>& sink);
// One line per row time, or per tick, then "end N" or "cut N".
void traceRows(OfflineEngine& engine, uint64_t maxTicks, std::FILE* out);
void traceTicks(OfflineEngine& engine, uint64_t maxTicks, std::FILE* out);

}  // namespace arblex
