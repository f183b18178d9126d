// Whether the music engine plays a maker's module the way its maker expects:
// a four-channel MOD (not another tracker's file, nor a sound or a picture
// renamed), that fits the memory the program has beside the issue, and that
// makes some sound.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace arblex::kit {

// The largest module file the kit takes: the whole of the program's pool,
// more than any issue leaves for the module.
uint32_t moduleFileLimit();

// "" when the bytes may be a module the engine plays; otherwise what the file
// is and what to do ("an XM module: save it as a 4-channel ProTracker MOD (M.K.)").
std::string notAFourChannelModule(std::span<const uint8_t> bytes);

struct ModuleVerdict {
    std::string error;  // "" when the module plays
    std::vector<std::string> warnings;
    uint32_t needs = 0;   // bytes of the module's blocks
    uint32_t leaves = 0;  // bytes the program has for them beside this issue
};

// Loads the module in the memory the program has beside `storedBytes` of
// stored screens, and plays it through to see that it makes a sound.
ModuleVerdict checkModule(std::span<const uint8_t> bytes, uint32_t storedBytes);

}  // namespace arblex::kit
