// How long an offline render of a song lasts, the same in every tool: until
// the song ends, or until its flow first returns to a row it has already
// played (the song loops, and would play for ever), and then on for a fade to
// silence. The program and the page play a looping song for ever; a file
// holds one pass of it and a fade into the next.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "offline_run.h"

namespace arblex {

// Seconds of the fade after the flow has returned.
constexpr uint32_t passFadeSeconds = 4;

// Watches the row fetches of a running song for the first that returns to a
// row already fetched. The repeats of a pattern loop (E6x) do not count: the
// rows after the loop are new, so the song goes on.
class RowReturns {
  public:
    // Call for every tick n of the song (from 1) with the state just before
    // it. True when that tick fetches a row fetched before outside a pattern
    // loop's repeats; from then on returned() holds.
    bool returnsAt(const TickBefore& before, uint64_t n);
    bool returned() const { return returned_; }
    // Where the flow went back to and the tick that first fetched that row.
    uint8_t position() const { return position_; }
    uint8_t row() const { return row_; }
    uint64_t firstFetchTick() const { return firstFetch_; }

  private:
    // The tick that first fetched each position's rows; 0 for none yet.
    std::vector<uint64_t> fetchTicks_ = std::vector<uint64_t>(128 * 64, 0);
    bool returned_ = false;
    uint8_t position_ = 0;
    uint8_t row_ = 0;
    uint64_t firstFetch_ = 0;
};

// Renders one pass and its fade, a piece at a time.
class SongPass {
  public:
    // At most maxSamples in all (the fade included).
    SongPass(OfflineEngine& engine, uint64_t maxSamples);
    // Fills out[0..count) and returns the samples written; 0 once the pass
    // and its fade are done, the song has ended or maxSamples are written.
    size_t render(uint8_t* out, size_t count);
    bool songEnded() const { return ended_; }
    const RowReturns& returns() const { return returns_; }
    // Samples up to and including the one whose tick ended the song or
    // returned to a row played before (or all, when neither came).
    uint64_t passSamples() const { return passSamples_; }

  private:
    OfflineEngine& engine_;
    RowReturns returns_;
    uint64_t left_;
    uint64_t ticks_ = 0;
    uint64_t passSamples_ = 0;
    uint32_t fadeLeft_ = 0;
    bool ended_ = false;
    bool done_ = false;
};

// The whole pass and its fade into samples; the pass's own length in samples.
uint64_t renderPass(OfflineEngine& engine, uint64_t maxSamples, std::vector<uint8_t>& samples);

}  // namespace arblex
