/*
 * Draws samples from the engine one interrupt at a time and looks after each sequencer tick
 * whether the song is over. An ended song stops the render at once, while a first return to a
 * fetched row starts the fade, during which the engine plays on.
 */
#include "song_pass.h"

#include "music/state/engine.h"
#include "pc/virtual_pc.h"

namespace arblex {

bool RowReturns::returnsAt(const TickBefore& before, uint64_t n) {
    // After the first return the answer stays false, so a running fade is never started again.
    if (returned_ || !fetchesRow(before.song)) return false;
    // Position 2 with rowOffset 80 gives 2 * 64 + 5 = 133; the mask and the remainder keep the
    // index inside the 128 * 64 entries.
    const size_t row = static_cast<size_t>(before.song.songPosition & 0x7F) * 64 +
                       static_cast<size_t>(before.song.rowOffset / 16u) % 64;
    if (fetchTicks_[row] == 0) {
        fetchTicks_[row] = n;
        return false;
    }
    // A pattern loop under way has a count left on its channel; its repeats
    // come back to rows already played without the song looping.
    for (uint8_t count : before.loopCounts)
        if (count != 0) return false;
    returned_ = true;
    position_ = before.song.songPosition;
    row_ = static_cast<uint8_t>(before.song.rowOffset / 16u);
    firstFetch_ = fetchTicks_[row];
    return true;
}

SongPass::SongPass(OfflineEngine& engine, uint64_t maxSamples)
    : engine_(engine), left_(maxSamples) {}

size_t SongPass::render(uint8_t* out, size_t count) {
    constexpr uint32_t fadeLength = passFadeSeconds * SampleClock::sampleRate;
    const MusicEngine& music = engine_.music();
    size_t written = 0;
    while (!done_ && written < count && left_ > 0) {
        const bool tick = engine_.tickDue();
        // Taken ahead of interrupt(), which runs the tick and changes this state.
        const TickBefore before = tick ? TickBefore::of(music) : TickBefore{};
        uint8_t sample = engine_.interrupt();
        --left_;
        if (fadeLeft_ > 0) {
            // Toward silence (0x80) in equal parts, the last sample silent.
            --fadeLeft_;
            // The casts to int keep the product signed for samples below 0x80. Halfway, with 31818
            // of 63636 left, 0xC0 becomes 0xA0.
            sample = static_cast<uint8_t>(0x80 + (sample - 0x80) * static_cast<int>(fadeLeft_) /
                                                     static_cast<int>(fadeLength));
            done_ = fadeLeft_ == 0;
        } else {
            ++passSamples_;
        }
        out[written++] = sample;
        if (!tick) continue;
        ++ticks_;
        if (engine_.songEnded()) {
            ended_ = true;
            done_ = true;
        } else if (returns_.returnsAt(before, ticks_)) {
            fadeLeft_ = fadeLength;
        }
    }
    return written;
}

// Appends to what samples already holds; each piece is grown to full size, then cut to what was
// written.
uint64_t renderPass(OfflineEngine& engine, uint64_t maxSamples, std::vector<uint8_t>& samples) {
    SongPass pass(engine, maxSamples);
    constexpr size_t chunk = 1 << 16;
    for (;;) {
        const size_t start = samples.size();
        samples.resize(start + chunk);
        const size_t count = pass.render(samples.data() + start, chunk);
        samples.resize(start + count);
        if (count == 0) break;
    }
    return pass.passSamples();
}

}  // namespace arblex
