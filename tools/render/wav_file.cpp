#include "wav_file.h"

#include <cstdio>

namespace arblex {
namespace {

void putWord(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void putTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

bool writeWavFile(const std::string& path, const std::vector<uint8_t>& samples,
                  uint32_t sampleRate) {
    auto dataBytes = static_cast<uint32_t>(samples.size());
    uint32_t pad = dataBytes & 1;  // chunks are word-aligned
    std::vector<uint8_t> header;
    header.reserve(44);
    putTag(header, "RIFF");
    putWord(header, 36 + dataBytes + pad, 4);
    putTag(header, "WAVE");
    putTag(header, "fmt ");
    putWord(header, 16, 4);
    putWord(header, 1, 2);           // PCM
    putWord(header, 1, 2);           // mono
    putWord(header, sampleRate, 4);  // samples per second
    putWord(header, sampleRate, 4);  // bytes per second
    putWord(header, 1, 2);           // block align
    putWord(header, 8, 2);           // bits per sample
    putTag(header, "data");
    putWord(header, dataBytes, 4);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
              std::fwrite(samples.data(), 1, samples.size(), file) == samples.size() &&
              (pad == 0 || std::fputc(0, file) == 0);
    return std::fclose(file) == 0 && ok;
}

}  // namespace arblex
