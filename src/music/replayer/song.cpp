/*
 * Drives the song one tick at a time: sequencerTick counts up to the speed, then plays a new row
 * on the four channels, or runs the effects again while a row is delayed. Commands leave their
 * requests in songState during the row, and advanceRow settles them afterwards: delay, then loop,
 * then jump or pattern end. rowOffset is a byte offset into the pattern, moved in whole rows.
 */
#include "music/replayer/song.h"

#include "dos/memory.h"
#include "music/module/module.h"
#include "music/replayer/channel.h"
#include "music/replayer/effects.h"
#include "music/state/engine.h"

namespace arblex {

namespace {

constexpr uint16_t rowBytes = 16;
constexpr uint16_t cellBytes = 4;

void nextPosition() {
    SongState& s = machine::music.songState;
    // At a plain pattern end targetRow is 0, so the next pattern starts at its top; after a
    // pattern break it holds the chosen row.
    s.rowOffset = static_cast<uint16_t>(s.targetRow * rowBytes);
    s.targetRow = 0;
    s.jumpRequest = 0;
    s.songPosition = (s.songPosition + 1) & 0x7F;
    if (s.songPosition == songLength()) {
        s.songPosition = 0;
        if (s.loopSong != 1) s.stopped = 1;
    }
}

void advanceRow() {
    SongState& s = machine::music.songState;
    s.rowOffset = static_cast<uint16_t>(s.rowOffset + rowBytes);
    if (s.delayRequest != 0) {
        s.delayCount = s.delayRequest;
        s.delayRequest = 0;
    }
    if (s.delayCount != 0) {
        --s.delayCount;
        // Takes back the step made above, so the same row is held until the count runs out.
        if (s.delayCount != 0) s.rowOffset = static_cast<uint16_t>(s.rowOffset - rowBytes);
    }
    // The loop's row replaces whatever the normal advance worked out.
    if (s.loopJump != 0) {
        s.loopJump = 0;
        s.rowOffset = static_cast<uint16_t>(s.targetRow * rowBytes);
        s.targetRow = 0;
    }
    if (s.rowOffset >= patternBytes || s.jumpRequest != 0) nextPosition();
}

void runTickEffects() {
    for (uint8_t n = 0; n < 4; ++n)
        tickEffects(machine::music.channels[n], machine::music.voices[n]);
}

// An order entry naming a pattern without a block plays as a row of empty cells.
void fetchRow() {
    static constexpr uint8_t emptyRow[rowBytes] = {};
    uint8_t pattern = orderEntry(machine::music.songState.songPosition);
    const uint8_t* patternData =
        pattern < maxPatternBlocks ? blockData(machine::music.patternBlocks[pattern]) : nullptr;
    const uint8_t* row =
        patternData != nullptr ? patternData + machine::music.songState.rowOffset : emptyRow;
    for (uint8_t n = 0; n < 4; ++n)
        playRowChannel(machine::music.channels[n], machine::music.voices[n], row + n * cellBytes);
}

}  // namespace

// songReady is set last, once position, voices, timing and levels are in place.
void resetSong() {
    machine::music.songState.rowOffset = 0;
    machine::music.songState.songPosition = 0;
    machine::music.songState.tick = 0;
    clearVoices();
    computeTiming();
    setChannelLevels();
    machine::music.songState.songReady = 1;
}

void sequencerTick() {
    SongState& s = machine::music.songState;
    if (s.stopped == 1) return;
    ++s.tick;
    // At speed 6 five calls run effects and the sixth plays a row, so after a reset the first row
    // comes on the sixth call.
    if (s.tick < s.speed) {
        runTickEffects();
        return;
    }
    s.tick = 0;
    if (s.delayCount != 0) {
        runTickEffects();
    } else {
        fetchRow();
    }
    // Must follow the row: patternLoop takes the current row from rowOffset.
    advanceRow();
}

}  // namespace arblex
