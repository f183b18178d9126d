// The module in memory: the file's header, the layout it was read in, and
// one memory block per pattern and per non-empty sample.
#pragma once
#include <cstdint>

namespace arblex {

constexpr uint16_t moduleHeaderBytes = 1084;
constexpr uint8_t maxSampleSlots = 31;
constexpr uint8_t maxPatternBlocks = 64;
constexpr uint16_t patternBytes = 1024;

// The first headerSize bytes of the file at their file offsets; the words of
// the sample records are in little-endian order after a complete load.
struct ModuleHeader {
    uint8_t bytes[moduleHeaderBytes];
};

// One 30-byte sample record as the replayer reads it (words already native).
struct SampleInfo {
    uint16_t length;  // in words
    uint8_t finetune;
    uint8_t volume;
    uint16_t repeatStart;
    uint16_t repeatLength;
};

struct ModuleLayout {
    uint16_t sampleSlots;
    uint16_t orderTableOffset;
    uint16_t headerSize;
};
// The two file layouts: the original 15 sample records, and 31 with a signature.
constexpr ModuleLayout fifteenSampleLayout{15, 472, 600};
constexpr ModuleLayout thirtyOneSampleLayout{maxSampleSlots, 952, moduleHeaderBytes};

struct LoaderFlags {
    uint8_t memoryError;
    uint8_t sampleTooLong;
};

}  // namespace arblex
