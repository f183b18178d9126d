// Modules for the kit's tests: one that sounds, and one that takes exactly a
// given amount of the program's memory.
#pragma once
#include <algorithm>
#include <string>

#include "music/module/module_builder.h"

namespace arblex::kit::test {

using arblex::test::ModuleBuilder;

inline std::string bytesOf(const ModuleBuilder& song) {
    const std::vector<uint8_t> bytes = song.bytes();
    return std::string(bytes.begin(), bytes.end());
}

// One note of sample 1 at the song's start: a sound.
inline ModuleBuilder audibleSong() {
    ModuleBuilder song;
    song.cell(0, 0, 0, {1, 428, 0, 0});
    song.samples[0] = {64, 0, 64, 0, 32, std::vector<uint8_t>(128, 0x40)};
    return song;
}

// Conventional memory from segment 0x0B00 to 0xA000, less what the program
// keeps: its PSP and code (0x410 paragraphs), the stored screens and two.
inline uint32_t leftBeside(size_t storedBytes) {
    return (0xA000 - 0x0B00 - (0x410 + static_cast<uint32_t>((storedBytes + 15) / 16) + 2)) * 16;
}

// Patterns take 65 paragraphs each, a sample of L words ((L >> 4) + 1) x 2:
// two patterns and the first sample (64 words) take 140, the rest is samples
// of up to 0x7FF0 words. The first pattern breaks at its second row, and the
// second plays the last sample, the block at the top of memory.
inline ModuleBuilder songNeeding(uint32_t bytes) {
    ModuleBuilder song = audibleSong();
    song.songLength = 2;
    song.orderTable[1] = 1;
    uint32_t paragraphs = bytes / 16 - 2 * 65 - 10;
    uint8_t last = 1;
    for (size_t s = 1; s < 31 && paragraphs >= 2; ++s) {
        const uint32_t take = std::min<uint32_t>(paragraphs, 4096) & ~1u;
        song.samples[s].length = static_cast<uint16_t>((take / 2 - 1) << 4);
        song.samples[s].volume = 64;
        paragraphs -= take;
        last = static_cast<uint8_t>(s + 1);
    }
    song.cell(0, 1, 2, {0, 0, 0xD, 0});
    song.cell(1, 0, 1, {last, 428, 0, 0});
    return song;
}

}  // namespace arblex::kit::test
