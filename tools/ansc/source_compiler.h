// One .ans source to exactly `rows` rows of cells, with every check the
// issue's content must pass.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace arblex::ansc {

struct CompiledSource {
    std::vector<uint8_t> cells;  // rows * 160 bytes
    std::string error;           // "file: what, where"; empty on success
};

// Strips and checks the SAUCE record (width 80, height = rows), renders the
// picture, rejects unknown sequences, overflowing rows and bit 7, and fills
// blank rows up to `rows`.
CompiledSource compileSource(std::span<const uint8_t> source, const std::string& fileName,
                             int rows);

}  // namespace arblex::ansc
