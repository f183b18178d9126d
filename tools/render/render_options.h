// Command line of arblex-render.
#pragma once
#include <cstdint>
#include <string>

#include "pc/virtual_pc.h"

namespace arblex {

enum class RenderMode { wav, traceRows, traceTicks, stats, help };

struct RenderOptions {
    RenderMode mode = RenderMode::wav;
    std::string modulePath;
    std::string outputPath;
    uint64_t maxSamples = 600ull * SampleClock::sampleRate;  // --max-seconds, default 600
    // --max-seconds given: exactly that long (or to the song's end), no fade;
    // otherwise one pass and its fade (song_pass.h) within the default.
    bool fixedLength = false;
    uint8_t heardChannels = 0x0F;  // --channels, bit 0 for channel 1
    uint64_t maxTicks = 30000;     // --max-ticks, about 600 seconds of ticks
};

extern const char* const renderUsage;
extern const uint64_t maxRenderSeconds;
extern const uint64_t maxRenderTicks;

// Empty when the arguments are right, else what is wrong with them.
std::string parseRenderOptions(int argc, char** argv, RenderOptions& options);

// Empty when the length asked for can be rendered, else why not.
std::string lengthRefusal(const RenderOptions& options);

}  // namespace arblex
