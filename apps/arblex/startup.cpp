#include "startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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
    std::fprintf(stderr, "arblex: terminal: %lu frames, %llu bytes, %lu frames dropped\n",
                 terminal.framesWritten, terminal.bytesWritten, terminal.framesSkipped);
    AudioOutputStats sound = audioOutputStats();
    std::fprintf(
        stderr,
        "arblex: sound: %s; %llu buffers of %u samples, callback median %llu ns, worst %llu ns\n",
        audioOutputDescription().c_str(), static_cast<unsigned long long>(sound.buffers),
        sound.samplesPerBuffer, static_cast<unsigned long long>(sound.medianNanoseconds),
        static_cast<unsigned long long>(sound.worstNanoseconds));
}

// A closed standard descriptor would go to the next file opened (the signal
// pipe, say) and later be replaced as if it were the terminal or the log.
void openMissingStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

}  // namespace

int startHosts(int argc, char** argv) {
    openMissingStandardDescriptors();  // before anything else opens a file
    if (argc > 1) {
        std::fprintf(stderr, "usage: %s (ARBLEX takes no arguments)\n", argv[0]);
        return 2;
    }
    std::string error;
    if (!openTerminalDisplay(error)) {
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
