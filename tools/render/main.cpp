// arblex-render: plays a module through the music engine offline and writes
// the sample stream as a WAV file, or prints a row or tick trace or what the
// song does when played through.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "music/module/loader.h"
#include "music/sound/mixer.h"
#include "offline_run.h"
#include "render_options.h"
#include "song_run.h"
#include "wav_file.h"

using namespace arblex;

namespace {

// Rendered a piece at a time into one buffer and written as it goes: no
// memory grows with the song's length.
bool renderWav(OfflineEngine& engine, const RenderOptions& options) {
    static uint8_t piece[1 << 16];
    WavWriter wav;
    if (!wav.open(options.outputPath, mixTiming.sampleRate)) return false;
    uint64_t left = options.maxSamples;
    bool ended = false;
    while (!ended && left > 0) {
        const size_t count =
            renderInto(engine, piece, std::min<uint64_t>(left, sizeof piece), ended);
        if (!wav.append(piece, count)) return false;
        left -= count;
    }
    return wav.finish();
}

}  // namespace

int main(int argc, char** argv) {
    RenderOptions options;
    if (!parseRenderOptions(argc, argv, options)) {
        std::fputs(renderUsage, stderr);
        return 2;
    }
    if (options.mode == RenderMode::help) {
        std::fputs(renderUsage, stdout);
        return 0;
    }
    OfflineEngine engine;
    uint16_t errorCode = 0;
    if (!engine.start(options.modulePath.c_str(), errorCode)) {
        std::fprintf(stderr, "arblex-render: cannot load %s: error %u (%s)\n",
                     options.modulePath.c_str(), errorCode, loadErrorText(errorCode));
        return 1;
    }
    switch (options.mode) {
        case RenderMode::traceRows:
            traceRows(engine, options.maxTicks, stdout);
            break;
        case RenderMode::traceTicks:
            traceTicks(engine, options.maxTicks, stdout);
            break;
        case RenderMode::stats:
            std::fputs(describeSongRun(playSong(engine, options.maxTicks)).c_str(), stdout);
            break;
        default:
            if (!renderWav(engine, options)) {
                std::fprintf(stderr, "arblex-render: cannot write %s\n",
                             options.outputPath.c_str());
                return 1;
            }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
