// Puts every global of the music engine back to its program-start value:
// module tables and header, song, channels, voices, timing, devices.
// For tests and tools that run the engine more than once in one process.
#pragma once

namespace arblex {

void resetEngineState();

}  // namespace arblex
