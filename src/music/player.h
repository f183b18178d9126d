// What the program asks of the music engine to load and drop a song; the
// device side (initPlayer, startPlayback, stopPlayback) is in sound/playback.h.
#pragma once
#include <cstdint>

#include "music/module/loader.h"

namespace arblex {

// Reads the module and sets the song to its start. On failure errorCode holds
// one of LoadError and what the load took is given back. Call only while
// playback is off.
bool loadModule(const char* fileName, uint16_t& errorCode);
// Stops playback if it runs, then frees every block; false when the platform
// refuses a release (memoryError is then 1).
bool releaseModule();

}  // namespace arblex
