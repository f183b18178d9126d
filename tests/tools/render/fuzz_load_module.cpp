// libFuzzer target: arbitrary bytes as a module file, loaded and played for a
// few seconds through the offline engine. Any read or write outside a block
// or a table is caught by the sanitizers.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "offline_run.h"

namespace {

const std::string& modulePath() {
    static const std::string path = "/tmp/arblex-fuzz-" + std::to_string(getpid()) + ".mod";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(modulePath().c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    arblex::OfflineEngine engine;
    uint16_t errorCode = 0;
    if (engine.start(modulePath().c_str(), errorCode)) {
        std::vector<uint8_t> samples;
        samples.reserve(3 * 15909);
        arblex::renderSamples(engine, 3 * 15909, samples);
        for (uint8_t sample : samples) {
            if (sample > 252) __builtin_trap();
        }
    }
    return 0;
}
