// What a module does when played through once: the engine itself loads it
// and runs it tick by tick (see song_run.h), so the tool's figures are the
// program's.
#pragma once
#include <cstdint>
#include <string>

#include "module_image.h"
#include "song_run.h"

namespace arblex::modc {

// About ten minutes of ticks: a song that still plays then never ends.
constexpr uint64_t statsTickLimit = 30000;

// The module file at path; a file the engine cannot load is a SourceError.
SongRun playFile(const std::string& path, uint64_t maxTicks = statsTickLimit);
// The module, written to a temporary file first.
SongRun playThrough(const ModuleImage& module, uint64_t maxTicks = statsTickLimit);

}  // namespace arblex::modc
