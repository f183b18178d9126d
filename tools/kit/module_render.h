// The module played as the built program plays it: in the program's memory
// beside the stored screens, through the same engine and mixer.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace arblex::kit {

// The name the kit gives the module's bytes inside its own DOS.
constexpr char kitModuleName[] = "arblex-kit.mus";
constexpr uint32_t kitSampleRate = 15909;

struct ModuleRender {
    std::vector<uint8_t> samples;  // kept only when asked for
    bool silent = true;            // every sample 0x80
};

// Plays the module for at most ten minutes; `keep` keeps the samples of one
// pass and its fade (music.wav), else the playing stops at the first sound.
// On a refused load `why` says so.
ModuleRender renderKitModule(std::span<const uint8_t> bytes, uint32_t storedBytes, std::string& why,
                             bool keep = false);

}  // namespace arblex::kit
