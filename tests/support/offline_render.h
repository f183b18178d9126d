// The song as arblex-render plays it offline, for comparing with what an
// audio device received while the program ran.
#pragma once
#include <filesystem>
#include <string>

namespace arblex {

std::string readFileBytes(const std::filesystem::path& path);

// Empty when the device's stream, from its first sound on, equals the
// offline render's for `seconds`; otherwise what differed.
std::string compareWithOfflineRender(const std::filesystem::path& deviceFile,
                                     const std::filesystem::path& song,
                                     const std::filesystem::path& workFolder, int seconds);

// The same against a WAV file of 8-bit samples (the kit's music.wav).
std::string compareWithWav(const std::filesystem::path& deviceFile,
                           const std::filesystem::path& wavFile, int seconds);

}  // namespace arblex
