// Entry point: the terminal becomes the display, then the driver runs the issue.
#include <cstdio>
#include <string>

#include "platform/process.h"
#include "platform/sound_host.h"
#include "platform/terminal_host.h"
#include "platform/vga.h"
#include "shell/program.h"

namespace {

// Standard error goes to ARBLEX_LOG (or nowhere) while the program draws.
void logHostStats() {
    arblex::TerminalStats terminal = arblex::terminalStats();
    std::fprintf(stderr, "arblex: terminal: %lu frames, %llu bytes, %lu frames dropped\n",
                 terminal.framesWritten, terminal.bytesWritten, terminal.framesSkipped);
    arblex::SoundHostStats stats = arblex::soundHostStats();
    std::fprintf(
        stderr,
        "arblex: sound: %s; %llu buffers of %u samples, callback median %llu ns, worst %llu ns\n",
        arblex::soundHostDescription().c_str(), static_cast<unsigned long long>(stats.buffers),
        stats.samplesPerBuffer, static_cast<unsigned long long>(stats.medianNanoseconds),
        static_cast<unsigned long long>(stats.worstNanoseconds));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        std::fprintf(stderr, "usage: %s (ARBLEX takes no arguments)\n", argv[0]);
        return 2;
    }
    std::string error;
    if (!arblex::openTerminalDisplay(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    arblex::attachVga();
    arblex::addShutdownHook(&arblex::stopSoundHost);  // before the terminal is given back
    arblex::addShutdownHook(&logHostStats);
    arblex::runProgram();
}
