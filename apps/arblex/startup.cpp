#include "startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "about.h"
#include "command/command_line.h"
#include "dos/files.h"
#include "host/common/host_keys.h"
#include "host/common/log_file.h"
#include "host/door/door_host.h"
#include "host/host_contract.h"
#include "host/sdl_audio/audio_output.h"
#include "host/terminal/local_terminal.h"
#include "host/window/window_host.h"
#include "host_choice.h"
#include "program/carrier_mark.h"
#include "program/packed_issue.h"

namespace arblex {
namespace {

HostArguments arguments;
std::chrono::steady_clock::time_point started;
bool windowOpen = false;
std::string windowError;

void logWindowStats();

bool openTheWindow() {
    WindowOptions options;
    options.shape = arguments.shape;
    options.fullScreen = arguments.fullScreen;
    options.scene = &currentScene;
    options.issueName = carriedIssueName();
    options.muted = [] { return audioMuted(); };
    options.started = started;
    options.displayLost = [] {
        silenceAudioOutput();  // the foreground still runs: its gate stays
        logWindowStats();
    };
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
                 "%lu resize repaints; %lu of its replies dropped (late, repeated, malformed)\n",
                 terminal.framesWritten, terminal.bytesWritten, terminal.framesSkipped,
                 terminal.scrolls, terminal.resizes, terminal.repliesDropped);
    logSound(stderr);
}

// The window leaves standard error alone; its figures go to ARBLEX_LOG when
// set, opened before anything is drawn so that a log that cannot be opened is
// refused at once.
int windowLog = -1;

bool openWindowLog(std::string& error) {
    const char* path = std::getenv("ARBLEX_LOG");
    if (path == nullptr || *path == '\0') return true;
    windowLog = openLogFile(path, error);
    return windowLog >= 0;
}

void logWindowStats() {
    if (windowLog < 0) return;
    std::FILE* log = ::fdopen(windowLog, "a");
    windowLog = -1;
    if (log == nullptr) return;
    const WindowStats w = windowStats();
    std::fprintf(log,
                 "arblex: window: %s; first frame %llu ms after start; %lu frames published, "
                 "%lu painted (%.1f a second), "
                 "present median %llu us, worst %llu us; publication after the retrace "
                 "median %llu us, worst %llu us\n",
                 w.renderer.c_str(),
                 static_cast<unsigned long long>(w.firstFrameNanoseconds / 1000000),
                 w.framesPublished, w.framesPainted, w.paintedPerSecond,
                 static_cast<unsigned long long>(w.medianPresentNanoseconds / 1000),
                 static_cast<unsigned long long>(w.worstPresentNanoseconds / 1000),
                 static_cast<unsigned long long>(w.medianLatenessNanoseconds / 1000),
                 static_cast<unsigned long long>(w.worstLatenessNanoseconds / 1000));
    logSound(log);
    std::fclose(log);
}

void logFileSearch(const std::string& note) {
    const char* path = std::getenv("ARBLEX_LOG");
    if (path == nullptr || *path == '\0') return;
    std::string error;
    const int fd = openLogFile(path, error);  // never waits on a FIFO
    std::FILE* log = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
    if (log == nullptr) return;
    std::fprintf(log, "arblex: %s\n", note.c_str());
    std::fclose(log);
}

// arblex.mus, when the current directory has none: beside the binary (a build
// folder), then in the data folder of the prefix the binary is installed in,
// found from the binary so that a moved tree still finds its own.
void arrangeFileSearch() {
    std::error_code error;
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return;
    const std::filesystem::path folder = binary.parent_path();
    setFileSearch({folder.string(), (folder / ARBLEX_DATA_FROM_BINARY).lexically_normal().string()},
                  &logFileSearch);
}

bool questionAnswered() {
    return currentScene.load() != Scene::question;
}

void installSound() {
    installHostKeys({&questionAnswered, [] { toggleAudioMute(); }});
    attachVga();
    installSoundOutput(&sdlSoundOutput());
    addShutdownHook(&stopSoundOutput);  // runs before the display is given back
}

// A caller has no sound device on this side: the question is asked and its
// answer taken, and the player, finding no sound hardware, stays silent.
void installCallerKeys() {
    installHostKeys({&questionAnswered, [] {}});
    attachVga();
    installSoundOutput(nullptr);
}

void logCallerStats() {
    TerminalStats terminal = terminalStats();
    std::fprintf(stderr,
                 "arblex: caller: %lu frames, %llu bytes, %lu frames dropped; sound: none (no "
                 "sound device on a caller's line)\n",
                 terminal.framesWritten, terminal.bytesWritten, terminal.framesSkipped);
}

// --door32, --door, --telnet: the caller's line in place of this terminal.
int runDoor() {
    DoorRequest request;
    request.form = arguments.request == HostRequest::door32 ? DoorForm::door32
                   : arguments.request == HostRequest::door ? DoorForm::stdio
                                                            : DoorForm::telnet;
    request.dropFile = arguments.dropFile;
    request.colours = arguments.colours;
    request.keepPalette = arguments.keepPalette;
    request.issueUsesIce = packedIssueUsesIce();
    request.closingShown = [] { return currentScene.load() == Scene::closing; };
    std::string error;
    const DoorOpened opened = openDoor(request, error);
    if (opened == DoorOpened::failed) {
        std::fprintf(stderr, "arblex: %s\n", error.c_str());
        return 1;
    }
    if (opened == DoorOpened::local) {
        if (!openTerminalDisplay(arguments.colours, arguments.keepPalette, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        installSound();
        addShutdownHook(&logTerminalStats);
    } else {
        addShutdownHook(&logCallerStats);
        installCallerKeys();
    }
    runProgram();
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

// A copy of the program with a pack appended runs that pack's issue; a pack
// that is damaged is refused before anything is drawn.
bool takeAppendedPack() {
    std::vector<uint8_t> pack;
    std::string error;
    AppendedPack found = readAppendedPack("/proc/self/exe", pack, error);
    if (found == AppendedPack::found && startPackedIssue(pack, error)) {
        logFileSearch(packedMusicNote());
        return true;
    }
    if (found == AppendedPack::none && carriesIssue()) {
        std::fprintf(stderr,
                     "arblex: this copy was built to carry an issue and its pack is gone (was it "
                     "stripped?)\n");
        return false;
    }
    if (found == AppendedPack::none) return true;
    std::fprintf(stderr, "arblex: the issue cannot be shown: %s\n", error.c_str());
    return false;
}

}  // namespace

int runArblex(int argc, char** argv) {
    started = std::chrono::steady_clock::now();
    // The version and the usage come first: a closed standard output must fail
    // them, not be opened on /dev/null below.
    if (versionAsked(argc, argv)) return writeVersion("arblex");
    arguments = parseHostArguments(argc, argv);
    if (!arguments.error.empty()) {
        std::fprintf(stderr, "arblex: %s\n%s", arguments.error.c_str(), hostUsage);
        return 2;
    }
    if (arguments.help) return writeStandardOutput("arblex", std::string(hostUsage) + fontNotice);
    openMissingStandardDescriptors();  // before anything else opens a file
    arrangeFileSearch();
    if (!takeAppendedPack()) return 1;
    if (isDoorRequest(arguments.request)) return runDoor();
    const Host host = chooseHost(arguments.request, isatty(STDIN_FILENO) == 1,
                                 isatty(STDOUT_FILENO) == 1, &openTheWindow);
    if (host == Host::none) {
        std::fprintf(stderr, "arblex: no terminal on standard input and output, and %s\n",
                     windowError.c_str());
        return 1;
    }
    if (host == Host::window) {
        std::string logError;
        if (!openWindowLog(logError)) {
            std::fprintf(stderr, "%s\n", logError.c_str());
            return 1;
        }
        if (!windowOpen && !openTheWindow()) {
            std::fprintf(stderr, "arblex: %s\n", windowError.c_str());
            return 1;
        }
        installSound();
        const int status = runWindow(&runProgram);
        logWindowStats();
        return status;
    }
    std::string error;
    if (!openTerminalDisplay(arguments.colours, arguments.keepPalette, error, arguments.pictures)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    installSound();
    addShutdownHook(&logTerminalStats);
    runProgram();
    return 0;
}

}  // namespace arblex
