// Writes the fuzz target's seed corpus: small modules that reach the loader's
// layouts and the commands that change the song's flow.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "music/module/module_builder.h"

namespace arblex {
namespace {

using test::ModuleBuilder;

TEST(SeedCorpus, WritesSmallModulesForTheFuzzer) {
    std::filesystem::create_directories(ARBLEX_SEED_DIR);
    std::vector<ModuleBuilder> seeds(4);
    seeds[0].cell(0, 0, 0, {1, 428, 0, 0x37}).cell(0, 1, 1, {2, 214, 3, 0x08});
    seeds[0].samples[0] = {32, 0, 64, 4, 8, {}};
    seeds[0].samples[1] = {16, 9, 40, 0, 0, {}};
    seeds[1].thirtyOneSamples = false;
    seeds[1].songLength = 2;
    seeds[1].orderTable[1] = 1;
    seeds[1].cell(0, 3, 2, {3, 113, 0xE, 0x62}).cell(1, 0, 3, {0, 0, 0xD, 0x32});
    seeds[1].samples[2] = {8, 0, 64, 0, 4, {}};
    seeds[2].cell(0, 0, 0, {1, 856, 4, 0x8F}).cell(0, 0, 1, {0, 0, 0xE, 0xE3});
    seeds[2].cell(0, 1, 2, {1, 0, 9, 0x02}).cell(0, 2, 3, {0, 0, 0xF, 0x01});
    seeds[2].samples[0] = {300, 15, 64, 100, 200, {}};
    seeds[3].signature = {'F', 'L', 'T', '4'};
    seeds[3].songLength = 0;
    seeds[3].cell(0, 0, 0, {40, 500, 0xB, 0x00}).cell(0, 0, 1, {1, 300, 7, 0xFF});
    seeds[3].samples[0] = {4, 0, 64, 0, 2, {}};
    for (size_t i = 0; i < seeds.size(); ++i) {
        // Straight into the seed folder: nothing is left in the temporary directory.
        std::string path = std::string(ARBLEX_SEED_DIR) + "/seed-" + std::to_string(i) + ".mod";
        const std::vector<uint8_t> bytes = seeds[i].bytes();
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        EXPECT_EQ(std::filesystem::file_size(path), bytes.size());
    }
}

}  // namespace
}  // namespace arblex
