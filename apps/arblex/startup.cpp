#include "startup.h"

#include <cstdio>
#include <optional>
#include <string>

#include "dos/process.h"
#include "host/sdl_audio/audio_output.h"
#include "host/terminal/terminal_display.h"
#include "pc/sound_output.h"
#include "pc/vga.h"

namespace arblex {
namespace {

// Standard error goes to ARBLEX_LOG (or nowhere) while the program draws.
void logHostStats() {
    TerminalStats terminal = terminalStats();
    std::fprintf(
        stderr, "arblex: terminal: %lu frames, %llu bytes, %lu frames dropped, %lu scrolls\n",
        terminal.framesWritten, terminal.bytesWritten, terminal.framesSkipped, terminal.scrolls);
    AudioOutputStats sound = audioOutputStats();
    std::fprintf(
        stderr,
        "arblex: sound: %s; %llu buffers of %u samples, callback median %llu ns, worst %llu ns\n",
        audioOutputDescription().c_str(), static_cast<unsigned long long>(sound.buffers),
        sound.samplesPerBuffer, static_cast<unsigned long long>(sound.medianNanoseconds),
        static_cast<unsigned long long>(sound.worstNanoseconds));
}

}  // namespace

int startHosts(int argc, char** argv) {
    std::optional<ColourDepth> colours;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        const std::string option = "--colors=";
        if (argument.rfind(option, 0) == 0)
            colours = colourDepthNamed(argument.substr(option.size()));
        if (!colours) {
            std::fprintf(stderr, "usage: %s [--colors=24bit|256|16|linux]\n", argv[0]);
            return 2;
        }
    }
    std::string error;
    if (!openTerminalDisplay(colours, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    attachVga();
    installSoundOutput(&sdlSoundOutput());
    addShutdownHook(&stopSoundOutput);  // runs before the terminal is given back
    addShutdownHook(&logHostStats);
    return 0;
}

}  // namespace arblex
