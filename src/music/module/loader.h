// Reads a four-channel module file into memory blocks and gives them back.
#pragma once
#include <cstdint>

namespace arblex {

// Error codes of a failed load (there is no code 8).
enum LoadError : uint16_t {
    loadErrorOpen = 1,
    loadErrorHeader = 2,
    loadErrorPatternMemory = 3,
    loadErrorPatternRead = 4,
    loadErrorSampleMemory = 5,
    loadErrorSampleRead = 6,
    loadErrorClose = 7,
    loadErrorSampleTooLong = 9,
};

// On failure errorCode holds one of LoadError. Call only while playback is off.
bool loadModule(const char* fileName, uint16_t& errorCode);
// Stops playback if it runs, then frees every block; false when the platform
// refuses a release (memoryError is then 1).
bool releaseModule();
// A short English phrase for an error code, for tools.
const char* loadErrorText(uint16_t errorCode);

}  // namespace arblex
