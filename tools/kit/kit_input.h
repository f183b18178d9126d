// How the kit reads every file it takes in: opened once, without blocking,
// only when it is a regular file, never more than the largest valid size plus
// one byte, and, for a maker's folder, only when it lies inside the folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace arblex::kit {

struct InputReading {
    std::optional<std::vector<uint8_t>> bytes;
    std::string error;     // why there are none: says what the file is, never names it
    bool missing = false;  // no such file (a dangling symlink is an error, not missing)
};

// The file at `path`, if it is a regular file of at most `limit` bytes.
InputReading readInput(const std::filesystem::path& path, size_t limit);

// `relative` inside `folder`, which it must not leave through a symlink.
InputReading readFolderInput(const std::filesystem::path& folder, const std::string& relative,
                             size_t limit);

// "512,340 bytes"
std::string byteCount(uint64_t bytes);

// "a folder", "a FIFO (named pipe)", ... for a file that is not a regular one.
std::string fileKind(unsigned mode);

}  // namespace arblex::kit
