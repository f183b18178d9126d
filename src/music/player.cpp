/*
 * Joins loader and sequencer: the song is reset only after a complete load, and playback stops
 * before the blocks it reads are freed.
 */
#include "music/player.h"

#include "music/replayer/song.h"
#include "music/sound/playback.h"
#include "music/state/engine.h"

namespace arblex {

bool loadModule(const char* fileName, uint16_t& errorCode) {
    bool release = false;
    if (!readModule(fileName, errorCode, release)) {
        if (release) releaseModule();
        return false;
    }
    resetSong();
    return true;
}

bool releaseModule() {
    if (machine::music.playbackState.timerHooked == 1) stopPlayback();
    return freeModuleBlocks();
}

}  // namespace arblex
