#include "startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dos/process.h"
#include "host/sdl_audio/audio_output.h"
#include "host/terminal/terminal_display.h"
#include "host/window/window_host.h"
#include "host_choice.h"
#include "pc/sound_output.h"
#include "pc/vga.h"
#include "program/program.h"

namespace arblex {
namespace {

HostArguments arguments;
bool windowOpen = false;
std::string windowError;

bool openTheWindow() {
    WindowOptions options;
    options.shape = arguments.shape;
    options.fullScreen = arguments.fullScreen;
    windowOpen = openWindow(options, windowError);
    return windowOpen;
}

void logSound(std::FILE* log) {
    AudioOutputStats sound = audioOutputStats();
    std::fprintf(
        log,
        "arblex: sound: %s; %llu buffers of %u samples, callback median %llu ns, worst %llu ns\n",
        audioOutputDescription().c_str(), static_cast<unsigned long long>(sound.buffers),
        sound.samplesPerBuffer, static_cast<unsigned long long>(sound.medianNanoseconds),
        static_cast<unsigned long long>(sound.worstNanoseconds));
}

// Standard error goes to ARBLEX_LOG (or nowhere) while the program draws.
void logTerminalStats() {
    TerminalStats terminal = terminalStats();
    std::fprintf(stderr,
                 "arblex: terminal: %lu frames, %llu bytes, %lu frames dropped, %lu scrolls, "
                 "%lu resize repaints\n",
                 terminal.framesWritten, terminal.bytesWritten, terminal.framesSkipped,
                 terminal.scrolls, terminal.resizes);
    logSound(stderr);
}

// The window leaves standard error alone; its figures go to ARBLEX_LOG when set.
void logWindowStats() {
    const char* path = std::getenv("ARBLEX_LOG");
    if (path == nullptr || *path == '\0') return;
    std::FILE* log = std::fopen(path, "a");
    if (log == nullptr) return;
    const WindowStats w = windowStats();
    std::fprintf(log,
                 "arblex: window: %s; %lu frames published, %lu painted (%.1f a second), "
                 "present median %llu us, worst %llu us; publication after the retrace "
                 "median %llu us, worst %llu us\n",
                 w.renderer.c_str(), w.framesPublished, w.framesPainted, w.paintedPerSecond,
                 static_cast<unsigned long long>(w.medianPresentNanoseconds / 1000),
                 static_cast<unsigned long long>(w.worstPresentNanoseconds / 1000),
                 static_cast<unsigned long long>(w.medianLatenessNanoseconds / 1000),
                 static_cast<unsigned long long>(w.worstLatenessNanoseconds / 1000));
    logSound(log);
    std::fclose(log);
}

void installSound() {
    attachVga();
    installSoundOutput(&sdlSoundOutput());
    addShutdownHook(&stopSoundOutput);  // runs before the display is given back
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

int runArblex(int argc, char** argv) {
    openMissingStandardDescriptors();  // before anything else opens a file
    arguments = parseHostArguments(argc, argv);
    if (!arguments.error.empty()) {
        std::fprintf(stderr, "arblex: %s\n%s", arguments.error.c_str(), hostUsage);
        return 2;
    }
    if (arguments.help) {
        std::fputs(hostUsage, stdout);
        return 0;
    }
    const Host host = chooseHost(arguments.request, isatty(STDIN_FILENO) == 1,
                                 isatty(STDOUT_FILENO) == 1, &openTheWindow);
    if (host == Host::window) {
        if (!windowOpen && !openTheWindow()) {
            std::fprintf(stderr, "%s\n", windowError.c_str());
            return 1;
        }
        installSound();
        const int status = runWindow(&runProgram);
        logWindowStats();
        return status;
    }
    std::string error;
    if (!openTerminalDisplay(arguments.colours, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    installSound();
    addShutdownHook(&logTerminalStats);
    runProgram();
    return 0;
}

}  // namespace arblex
