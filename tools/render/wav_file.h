// A RIFF WAVE file of unsigned 8-bit mono PCM.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace arblex {

// Streams samples into the file as they come and writes the sizes into the
// header at the end. An output that cannot seek (a pipe) gets the whole file
// at the end instead.
class WavWriter {
  public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter();

    bool open(const std::string& path, uint32_t sampleRate);
    bool append(const uint8_t* samples, size_t count);
    // Pads the data chunk, fills in the sizes and closes; false on any error.
    bool finish();

  private:
    std::FILE* file_ = nullptr;
    uint32_t sampleRate_ = 0;
    uint64_t dataBytes_ = 0;
    bool seekable_ = false;
    bool ok_ = true;
    std::vector<uint8_t> held_;  // the samples, when the output cannot seek
};

bool writeWavFile(const std::string& path, const std::vector<uint8_t>& samples,
                  uint32_t sampleRate);

}  // namespace arblex
