// Builds small module files for tests: either layout, any signature, patterns
// cell by cell and sample data, written to a temporary file.
#pragma once
#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "pattern_cell.h"
#include "test_folder.h"

namespace arblex::test {

struct FixtureSample {
    uint16_t length = 0;  // words
    uint8_t finetune = 0;
    uint8_t volume = 64;
    uint16_t repeatStart = 0;
    uint16_t repeatLength = 0;
    std::vector<uint8_t> data;  // length * 2 bytes; empty = a ramp 1, 2, 3...
};

using Cell = PatternCell;

class ModuleBuilder {
  public:
    bool thirtyOneSamples = true;
    std::array<char, 4> signature{'M', '.', 'K', '.'};
    uint8_t songLength = 1;
    std::array<uint8_t, 128> orderTable{};
    std::vector<std::array<uint8_t, 1024>> patterns;  // empty: as many as the order table needs
    std::array<FixtureSample, 31> samples{};

    ModuleBuilder& cell(uint8_t pattern, uint8_t row, uint8_t channel, Cell c) {
        while (patterns.size() <= pattern) patterns.push_back({});
        auto bytes = encodeCell(c);
        std::copy(bytes.begin(), bytes.end(), patterns[pattern].begin() + row * 16 + channel * 4);
        return *this;
    }

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out(20, 'T');
        uint8_t slots = thirtyOneSamples ? 31 : 15;
        for (uint8_t s = 0; s < slots; ++s) {
            const FixtureSample& info = samples[s];
            out.insert(out.end(), 22, 'n');
            putWord(out, info.length);
            out.push_back(info.finetune);
            out.push_back(info.volume);
            putWord(out, info.repeatStart);
            putWord(out, info.repeatLength);
        }
        out.push_back(songLength);
        out.push_back(127);
        out.insert(out.end(), orderTable.begin(), orderTable.end());
        if (thirtyOneSamples) out.insert(out.end(), signature.begin(), signature.end());
        size_t patternCount = patterns.size();
        int highest = 0;
        for (uint8_t entry : orderTable) {
            if (entry < 128 && entry > highest) highest = entry;
        }
        for (size_t p = 0; p < std::max<size_t>(patternCount, highest + 1); ++p) {
            if (p < patternCount) {
                out.insert(out.end(), patterns[p].begin(), patterns[p].end());
            } else {
                out.insert(out.end(), 1024, 0);
            }
        }
        for (uint8_t s = 0; s < slots; ++s) {
            const FixtureSample& info = samples[s];
            for (uint32_t i = 0; i < info.length * 2u; ++i) {
                out.push_back(i < info.data.size() ? info.data[i] : static_cast<uint8_t>(i + 1));
            }
        }
        return out;
    }

    // Writes the module (optionally cut to a size) to a file in the test's temp dir.
    std::string write(const std::string& name, size_t cutTo = SIZE_MAX) const {
        std::vector<uint8_t> data = bytes();
        if (cutTo < data.size()) data.resize(cutTo);
        return writeFile(name, data);
    }

    static std::string writeFile(const std::string& name, const std::vector<uint8_t>& data) {
        std::string path = tempPath(name);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data.data()),
                   static_cast<std::streamsize>(data.size()));
        return path;
    }

    // A name in the temp folder of this test process alone: ctest runs tests in parallel.
    static std::string tempPath(const std::string& name) { return arblex::tempPath(name); }

  private:
    static void putWord(std::vector<uint8_t>& out, uint16_t value) {
        out.push_back(static_cast<uint8_t>(value >> 8));
        out.push_back(static_cast<uint8_t>(value & 0xFF));
    }
};

}  // namespace arblex::test
