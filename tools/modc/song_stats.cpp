/*
 * Plays a module through the offline engine and returns the SongRun. playThrough writes the image
 * to a temporary file and passes it to playFile, so both take the engine's own loading path.
 */
#include "song_stats.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "music/module/loader.h"
#include "source_error.h"

namespace arblex::modc {

SongRun playFile(const std::string& path, uint64_t maxTicks) {
    OfflineEngine engine;
    uint16_t errorCode = 0;
    if (!engine.start(path.c_str(), errorCode))
        throw SourceError(path + ": the engine does not load it: error " +
                          std::to_string(errorCode) + " (" + loadErrorText(errorCode) + ")");
    return playSong(engine, maxTicks);
}

SongRun playThrough(const ModuleImage& module, uint64_t maxTicks) {
    std::string path = (std::filesystem::temp_directory_path() / "arblex-modc-XXXXXX").string();
    const int fd = mkstemp(path.data());
    if (fd < 0) throw SourceError("cannot make a temporary file for the module");
    // mkstemp has filled in the name within path; the descriptor is not needed, as the stream
    // below opens the file by name.
    close(fd);
    const std::vector<uint8_t> bytes = writeModule(module);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    struct Removal {
        const std::string& path;
        ~Removal() { std::filesystem::remove(path); }
    } removal{path};
    // The stream was a temporary and is already closed, so its bytes are written out. Removal
    // deletes the file even if playFile throws.
    return playFile(path, maxTicks);
}

}  // namespace arblex::modc
