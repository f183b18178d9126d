// A RIFF WAVE file of unsigned 8-bit mono PCM.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace arblex {

bool writeWavFile(const std::string& path, const std::vector<uint8_t>& samples,
                  uint32_t sampleRate);

}  // namespace arblex
