// arblex-render: plays a module through the music engine offline and writes
// the sample stream as a WAV file, or prints a row or tick trace or what the
// song does when played through.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "command/command_line.h"
#include "music/module/loader.h"
#include "music/sound/mixer.h"
#include "offline_run.h"
#include "pc/virtual_pc.h"
#include "render_options.h"
#include "song_pass.h"
#include "song_run.h"
#include "wav_file.h"

using namespace arblex;

namespace {

// Rendered a piece at a time into one buffer and written as it goes: no
// memory grows with the song's length, and after a failure no partial file
// stays behind.
int writeWav(OfflineEngine& engine, const RenderOptions& options) {
    static uint8_t piece[1 << 16];
    WavWriter wav(engine.music().mixTiming.sampleRate);
    bool written = wav.open(options.outputPath);
    engine.hearOnly(options.heardChannels);
    if (options.fixedLength) {
        uint64_t left = options.maxSamples;
        bool ended = false;
        while (written && !ended && left > 0) {
            const size_t count =
                renderInto(engine, piece, std::min<uint64_t>(left, sizeof piece), ended);
            written = wav.write(piece, count);
            left -= count;
        }
    } else {
        SongPass pass(engine, options.maxSamples);
        for (size_t count = 1; written && count > 0;) {
            count = pass.render(piece, sizeof piece);
            written = wav.write(piece, count);
        }
    }
    written = written && wav.finish();
    if (written) return 0;
    wav.abandon();
    std::fprintf(
        stderr, "arblex-render: cannot write %s: %s\n",
        options.outputPath == "-" ? "standard output" : shownArgument(options.outputPath).c_str(),
        std::strerror(wav.error()));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (versionAsked(argc, argv)) return writeVersion("arblex-render");
    RenderOptions options;
    if (const std::string problem = parseRenderOptions(argc, argv, options); !problem.empty()) {
        std::fprintf(stderr, "arblex-render: %s\n%s", problem.c_str(), renderUsage);
        return 2;
    }
    if (options.mode == RenderMode::help) return writeStandardOutput("arblex-render", renderUsage);
    if (const std::string refusal = lengthRefusal(options); !refusal.empty()) {
        std::fprintf(stderr, "arblex-render: %s\n", refusal.c_str());
        std::fputs(renderUsage, stderr);
        return 2;
    }
    OfflineEngine engine;
    uint16_t errorCode = 0;
    if (!engine.start(options.modulePath.c_str(), errorCode)) {
        std::fprintf(stderr, "arblex-render: cannot load %s: error %u (%s)\n",
                     shownArgument(options.modulePath).c_str(), errorCode,
                     loadErrorText(errorCode));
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
            return writeWav(engine, options);
    }
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
    std::fprintf(stderr, "arblex-render: cannot write standard output: %s\n", std::strerror(errno));
    return 1;
}
