/*
 * Streams samples to a file behind a header whose sizes are first marked unknown, and fills them
 * in at the end if the output can seek. The calls run open, write as often as needed, finish; the
 * first error sticks and makes later writes and finish fail. Unless finish got as far as closing,
 * the destructor cleans up through abandon.
 */
#include "wav_file.h"

#include <sys/stat.h>

#include <cerrno>

namespace arblex {
namespace {

constexpr uint32_t unknownSize = 0xFFFFFFFF;
constexpr uint32_t headerBytes = 44;

// Lowest byte first, moving the caller's cursor along: 15909 (0x3E25) in four bytes is 25 3E 00
// 00.
void putWord(uint8_t*& at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) *at++ = static_cast<uint8_t>(value >> (8 * i));
}

void putTag(uint8_t*& at, const char* tag) {
    for (int i = 0; i < 4; ++i) *at++ = static_cast<uint8_t>(tag[i]);
}

}  // namespace

WavWriter::~WavWriter() {
    abandon();
}

bool WavWriter::fail() {
    // EIO stands in when errno is unset, so error_ is never zero after a failure.
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
    return false;
}

bool WavWriter::open(const std::string& path) {
    path_ = path;
    errno = 0;
    file_ = path == "-" ? stdout : std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) return fail();
    struct stat status {};
    const bool regular = ::fstat(fileno(file_), &status) == 0 && S_ISREG(status.st_mode);
    // Output that starts further into a file is not rewound, as finish would overwrite what lies
    // at its beginning.
    seekable_ = regular && std::ftell(file_) == 0;
    removable_ = regular && file_ != stdout;
    return writeHeader(unknownSize);
}

bool WavWriter::writeHeader(uint32_t dataSize) {
    uint8_t header[headerBytes];
    uint8_t* at = header;
    const bool known = dataSize != unknownSize;
    putTag(at, "RIFF");
    // Five samples give 36 + 5 + 1 = 42, the 50-byte file less its first 8 bytes.
    putWord(at, known ? 36 + dataSize + (dataSize & 1) : unknownSize, 4);
    putTag(at, "WAVE");
    putTag(at, "fmt ");
    putWord(at, 16, 4);
    putWord(at, 1, 2);            // PCM
    putWord(at, 1, 2);            // mono
    putWord(at, sampleRate_, 4);  // samples per second
    putWord(at, sampleRate_, 4);  // bytes per second
    putWord(at, 1, 2);            // block align
    putWord(at, 8, 2);            // bits per sample
    putTag(at, "data");
    putWord(at, dataSize, 4);
    return std::fwrite(header, 1, headerBytes, file_) == headerBytes || fail();
}

bool WavWriter::write(const uint8_t* samples, size_t count) {
    if (file_ == nullptr || error_ != 0) return false;
    // A block that would cross the limit is refused whole.
    if (written_ + count > maxWavSamples) {
        errno = EFBIG;
        return fail();
    }
    written_ += count;
    return std::fwrite(samples, 1, count, file_) == count || fail();
}

bool WavWriter::finish() {
    if (file_ == nullptr || error_ != 0) return false;
    // The pad byte is not added to written_, so the data size stays the true sample count.
    if ((written_ & 1) != 0 && std::fputc(0, file_) == EOF) return fail();  // word-aligned chunks
    if (seekable_) {
        if (std::fseek(file_, 0, SEEK_SET) != 0 || !writeHeader(static_cast<uint32_t>(written_)))
            return fail();
    }
    std::FILE* file = file_;
    // Cleared first, so a later abandon does nothing; a failed file is therefore removed here.
    file_ = nullptr;
    // Standard output is not closed, so this flush is what reveals its late write errors.
    const bool flushed = std::fflush(file) == 0;
    if (!flushed) fail();
    const bool closed = file == stdout || std::fclose(file) == 0;
    if (flushed && !closed) fail();
    if (error_ != 0 && removable_) std::remove(path_.c_str());
    return error_ == 0;
}

void WavWriter::abandon() {
    if (file_ == nullptr) return;
    if (file_ != stdout) std::fclose(file_);
    file_ = nullptr;
    if (removable_) std::remove(path_.c_str());
}

bool writeWavFile(const std::string& path, const std::vector<uint8_t>& samples,
                  uint32_t sampleRate) {
    WavWriter wav(sampleRate);
    // If a step fails, the destructor of wav removes the partial regular file.
    return wav.open(path) && wav.write(samples.data(), samples.size()) && wav.finish();
}

}  // namespace arblex
