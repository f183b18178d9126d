// A shared module started in the offline engine for a benchmark, its song set
// to loop so that the voices stay busy; when the module is missing or does
// not load, the benchmark is skipped and the result is false.
#pragma once
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "music/replayer/song.h"
#include "offline_run.h"

namespace arblex {

inline bool startLoopingModule(benchmark::State& state, OfflineEngine& engine, const char* name) {
    const std::string path = std::string(ARBLEX_SHARED_MODS) + "/" + name;
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("shared module missing");
        return false;
    }
    uint16_t errorCode = 0;
    if (!engine.start(path.c_str(), errorCode)) {
        state.SkipWithError("module does not load");
        return false;
    }
    machine::music.songState.loopSong = 1;
    return true;
}

}  // namespace arblex
