#include "music/replayer/song.h"

#include "dos/memory.h"
#include "music/module/module.h"
#include "music/replayer/channel.h"
#include "music/replayer/effects.h"
#include "music/sound/mixer.h"
#include "music/sound/playback.h"

namespace arblex {

SongState songState = songStateAtStart;

namespace {

constexpr uint16_t rowBytes = 16;
constexpr uint16_t cellBytes = 4;

void nextPosition() {
    SongState& s = songState;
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
    SongState& s = songState;
    s.rowOffset = static_cast<uint16_t>(s.rowOffset + rowBytes);
    if (s.delayRequest != 0) {
        s.delayCount = s.delayRequest;
        s.delayRequest = 0;
    }
    if (s.delayCount != 0) {
        --s.delayCount;
        if (s.delayCount != 0) s.rowOffset = static_cast<uint16_t>(s.rowOffset - rowBytes);
    }
    if (s.loopJump != 0) {
        s.loopJump = 0;
        s.rowOffset = static_cast<uint16_t>(s.targetRow * rowBytes);
        s.targetRow = 0;
    }
    if (s.rowOffset >= patternBytes || s.jumpRequest != 0) nextPosition();
}

void runTickEffects() {
    for (uint8_t n = 0; n < 4; ++n) tickEffects(channels[n], voices[n]);
}

// An order entry naming a pattern without a block plays as a row of empty cells.
void fetchRow() {
    static constexpr uint8_t emptyRow[rowBytes] = {};
    uint8_t pattern = orderEntry(songState.songPosition);
    const uint8_t* patternData =
        pattern < maxPatternBlocks ? blockData(patternBlocks[pattern]) : nullptr;
    const uint8_t* row = patternData != nullptr ? patternData + songState.rowOffset : emptyRow;
    for (uint8_t n = 0; n < 4; ++n) playRowChannel(channels[n], voices[n], row + n * cellBytes);
}

}  // namespace

void resetSong() {
    songState.rowOffset = 0;
    songState.songPosition = 0;
    songState.tick = 0;
    clearVoices();
    computeTiming();
    setChannelLevels();
    songState.songReady = 1;
}

void sequencerTick() {
    SongState& s = songState;
    if (s.stopped == 1) return;
    ++s.tick;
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
    advanceRow();
}

}  // namespace arblex
