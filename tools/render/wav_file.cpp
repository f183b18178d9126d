#include "wav_file.h"

#include <array>

namespace arblex {
namespace {

constexpr size_t headerBytes = 44;

std::array<uint8_t, headerBytes> wavHeader(uint32_t dataBytes, uint32_t sampleRate) {
    std::array<uint8_t, headerBytes> header{};
    size_t at = 0;
    auto word = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) header[at++] = static_cast<uint8_t>(value >> (8 * i));
    };
    auto tag = [&](const char* text) {
        for (int i = 0; i < 4; ++i) header[at++] = static_cast<uint8_t>(text[i]);
    };
    const uint32_t pad = dataBytes & 1;  // chunks are word-aligned
    tag("RIFF");
    word(36 + dataBytes + pad, 4);
    tag("WAVE");
    tag("fmt ");
    word(16, 4);
    word(1, 2);           // PCM
    word(1, 2);           // mono
    word(sampleRate, 4);  // samples per second
    word(sampleRate, 4);  // bytes per second
    word(1, 2);           // block align
    word(8, 2);           // bits per sample
    tag("data");
    word(dataBytes, 4);
    return header;
}

bool writeAll(std::FILE* file, const uint8_t* bytes, size_t count) {
    return std::fwrite(bytes, 1, count, file) == count;
}

}  // namespace

WavWriter::~WavWriter() {
    if (file_ != nullptr) std::fclose(file_);
}

bool WavWriter::open(const std::string& path, uint32_t sampleRate) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) return false;
    sampleRate_ = sampleRate;
    seekable_ = std::fseek(file_, 0, SEEK_SET) == 0;
    if (seekable_) ok_ = writeAll(file_, wavHeader(0, sampleRate).data(), headerBytes);
    return ok_;
}

bool WavWriter::append(const uint8_t* samples, size_t count) {
    dataBytes_ += count;
    if (!seekable_) {
        held_.insert(held_.end(), samples, samples + count);
    } else if (ok_) {
        ok_ = writeAll(file_, samples, count);
    }
    return ok_;
}

bool WavWriter::finish() {
    const auto dataBytes = static_cast<uint32_t>(dataBytes_);
    const auto header = wavHeader(dataBytes, sampleRate_);
    const uint8_t pad = 0;
    if (seekable_) {
        ok_ = ok_ && ((dataBytes & 1) == 0 || writeAll(file_, &pad, 1)) &&
              std::fseek(file_, 0, SEEK_SET) == 0 && writeAll(file_, header.data(), headerBytes);
    } else {
        ok_ = writeAll(file_, header.data(), headerBytes) &&
              writeAll(file_, held_.data(), held_.size()) &&
              ((dataBytes & 1) == 0 || writeAll(file_, &pad, 1));
    }
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return closed && ok_;
}

bool writeWavFile(const std::string& path, const std::vector<uint8_t>& samples,
                  uint32_t sampleRate) {
    WavWriter writer;
    return writer.open(path, sampleRate) && writer.append(samples.data(), samples.size()) &&
           writer.finish();
}

}  // namespace arblex
