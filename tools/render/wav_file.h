// A RIFF WAVE file of unsigned 8-bit mono PCM, written as the samples come,
// in constant memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace arblex {

// The sizes in a WAV file are 32-bit and the RIFF size counts the 36 header
// bytes after it (and a pad byte after odd data): this many samples at most.
constexpr uint64_t maxWavSamples = 0xFFFFFFFFull - 37;

class WavWriter {
  public:
    explicit WavWriter(uint32_t sampleRate) : sampleRate_(sampleRate) {}
    ~WavWriter();  // an unfinished file is removed
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Opens path ("-" is standard output) and writes the header. False on failure.
    bool open(const std::string& path);
    bool write(const uint8_t* samples, size_t count);
    // Pads odd data, puts the real sizes into the header and closes. Output that
    // cannot seek (a pipe) keeps 0xFFFFFFFF there, the mark of a stream of unknown
    // length.
    bool finish();
    // Closes, removing the file when it is a regular file this writer wrote.
    void abandon();
    // errno of the first failure.
    int error() const { return error_; }

  private:
    bool fail();
    bool writeHeader(uint32_t dataSize);

    uint32_t sampleRate_;
    std::string path_;
    std::FILE* file_ = nullptr;
    bool seekable_ = false;
    bool removable_ = false;
    uint64_t written_ = 0;
    int error_ = 0;
};

// A whole stream at once, for tests and tools that hold it already.
bool writeWavFile(const std::string& path, const std::vector<uint8_t>& samples,
                  uint32_t sampleRate);

}  // namespace arblex
