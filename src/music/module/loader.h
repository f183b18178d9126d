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

// Reads the file into the module tables (the song is then not ready); on
// failure errorCode holds one of LoadError, and release says whether blocks
// were taken that the caller must give back.
bool readModule(const char* fileName, uint16_t& errorCode, bool& release);
// Frees every block of the module; false when the platform refuses a release
// (memoryError is then 1).
bool freeModuleBlocks();
// A short English phrase for an error code, for tools.
const char* loadErrorText(uint16_t errorCode);

}  // namespace arblex
