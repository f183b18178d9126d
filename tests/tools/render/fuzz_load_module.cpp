// libFuzzer target: arbitrary bytes as a module file, loaded and played for a
// bounded number of sequencer ticks through the offline engine. Any read or
// write outside a block or a table is caught by the sanitizers.
//
// The bytes go into an anonymous in-memory file that the loader opens by its
// /proc name, through the same open, seek and read calls as a file on disk;
// nothing is left behind when the process ends.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "offline_run.h"

namespace {

// Five rows and a tick at the default speed of 6 (fewer rows of a slower song),
// about 10,000 interrupts: every command of those rows runs on its first tick
// and on the ticks after it, and short samples reach their ends and loops,
// while the fuzzer still tries hundreds of inputs a second (make fuzz prints the rate).
constexpr int ticksPlayed = 32;

struct MemoryFile {
    MemoryFile() : fd(::memfd_create("arblex-fuzz-module", MFD_CLOEXEC)) {
        if (fd < 0) std::abort();
        path = "/proc/self/fd/" + std::to_string(fd);
    }
    void hold(const uint8_t* data, size_t size) {
        if (::ftruncate(fd, 0) != 0) std::abort();
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) std::abort();
            done += static_cast<size_t>(n);
        }
    }
    int fd;
    std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemoryFile file;
    file.hold(data, size);
    arblex::OfflineEngine engine;
    uint16_t errorCode = 0;
    if (!engine.start(file.path.c_str(), errorCode)) return 0;
    for (int tick = 0; tick < ticksPlayed && !engine.songEnded(); ++tick) {
        bool ticked = false;
        while (!ticked) {
            ticked = engine.tickDue();
            if (engine.interrupt() > 252) __builtin_trap();  // above the mixer's range
        }
    }
    return 0;
}
