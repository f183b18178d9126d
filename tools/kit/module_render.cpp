/*
 * Runs a module through the offline music engine, either to collect one pass of samples or only to
 * learn whether it makes a sound. The bytes first go under the kit's own file name, which the
 * engine then loads. A failure puts its text in `why` and returns the default result, which reads
 * as silent, so `why` has to be looked at first.
 */
#include "module_render.h"

#include <algorithm>

#include "dos/files.h"
#include "music/module/loader.h"
#include "offline_run.h"
#include "program/program_memory.h"
#include "song_pass.h"

namespace arblex::kit {
namespace {

// A song that loops for ever is written for its first ten minutes.
constexpr uint64_t sampleLimit = uint64_t{kitSampleRate} * 600;
constexpr uint8_t silence = 0x80;

}  // namespace

ModuleRender renderKitModule(std::span<const uint8_t> bytes, uint32_t storedBytes, std::string& why,
                             bool keep) {
    ModuleRender render;
    OfflineEngine engine(PoolLayout{}, keptParagraphsFor(storedBytes));
    if (!provideFileBytes(kitModuleName, bytes)) {
        why = "cannot hold the module in memory";
        return render;
    }
    uint16_t errorCode = 0;
    if (!engine.start(kitModuleName, errorCode)) {
        why = "the music engine refuses the module beside this issue: error " +
              std::to_string(errorCode) + " (" + loadErrorText(errorCode) + ")";
        return render;
    }
    if (keep) {
        // One pass and its fade, as every offline render of a song is made.
        renderPass(engine, sampleLimit, render.samples);
        render.silent = std::all_of(render.samples.begin(), render.samples.end(),
                                    [](uint8_t s) { return s == silence; });
        return render;
    }
    std::vector<uint8_t> chunk(1 << 16);
    bool ended = false;
    for (uint64_t done = 0; !ended && done < sampleLimit;) {
        const size_t got = renderInto(engine, chunk.data(), chunk.size(), ended);
        done += got;
        // Only the first `got` bytes count: the chunk starts as zeros, which differ from 0x80 and
        // would pass for sound.
        if (std::any_of(chunk.begin(), chunk.begin() + static_cast<long>(got),
                        [](uint8_t s) { return s != silence; })) {
            render.silent = false;
            break;
        }
    }
    return render;
}

}  // namespace arblex::kit
