/*
 * Checks that the sound a device received matches a reference, byte for byte. The reference is a
 * WAV file, either given or first rendered by running arblex-render, and both routes end in the
 * same comparison. The result is a message naming the first check that failed, or an empty string
 * on a match.
 */
#include "offline_render.h"

#include <cstdio>
#include <cstdlib>

namespace arblex {

std::string readFileBytes(const std::filesystem::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return {};
    std::string bytes;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

std::string compareWithOfflineRender(const std::filesystem::path& deviceFile,
                                     const std::filesystem::path& song,
                                     const std::filesystem::path& workFolder, int seconds) {
    const std::string render = (workFolder / "render.wav").string();
    const std::string command = std::string(ARBLEX_BINARY_DIR) + "/arblex-render " + song.string() +
                                " -o " + render + " --max-seconds 30";
    if (std::system(command.c_str()) != 0) return "arblex-render failed";
    return compareWithWav(deviceFile, render, seconds);
}

std::string compareWithWav(const std::filesystem::path& deviceFile,
                           const std::filesystem::path& wavFile, int seconds) {
    const std::string device = readFileBytes(deviceFile);
    const std::string offline = readFileBytes(wavFile).substr(44);
    // Silence is 0x80, the midpoint of unsigned 8-bit samples. Each stream is aligned at its first
    // other byte, so differing lengths of leading silence don't count as a difference.
    const size_t deviceStart = device.find_first_not_of('\x80');
    const size_t offlineStart = offline.find_first_not_of('\x80');
    if (deviceStart == std::string::npos) return "the device heard only silence";
    // After the exit stops the music, the device holds its last byte.
    const size_t compared = static_cast<size_t>(seconds) * 15909;
    // Lengths are checked first because compare() would clamp a short range. For 2 seconds, 31,818
    // bytes must follow the first sound in both streams.
    if (device.size() - deviceStart < compared) return "the device heard too little";
    if (offline.size() - offlineStart < compared) return "the render is too short";
    if (device.compare(deviceStart, compared, offline, offlineStart, compared) != 0)
        return "the device's stream differs from the render";
    return {};
}

}  // namespace arblex
