// A four-channel 31-sample module ("M.K.") as the tool builds it, and its
// byte-exact file form.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pattern_cell.h"

namespace arblex::modc {

constexpr int sampleSlots = 31;
constexpr int channelCount = 4;
constexpr int rowsPerPattern = 64;
constexpr int patternBytes = rowsPerPattern * channelCount * 4;
constexpr int maxPatterns = 64;  // the loader holds no more
constexpr int maxPositions = 128;

using Cell = PatternCell;

using Pattern = std::array<std::array<Cell, channelCount>, rowsPerPattern>;

struct SampleImage {
    std::string name;           // at most 22 characters
    uint8_t finetune = 0;       // 0..15
    uint8_t volume = 64;        // 0..64
    uint16_t repeatStart = 0;   // words
    uint16_t repeatLength = 1;  // words; 1 = no loop, as trackers write it
    std::vector<int8_t> data;   // even number of bytes
};

struct ModuleImage {
    std::string title;  // at most 20 characters
    std::array<SampleImage, sampleSlots> samples;
    std::vector<uint8_t> orders;  // song positions, pattern numbers
    std::vector<Pattern> patterns;
};

// The whole file: header, patterns 0..n-1, sample data in slot order.
std::vector<uint8_t> writeModule(const ModuleImage& module);

}  // namespace arblex::modc
