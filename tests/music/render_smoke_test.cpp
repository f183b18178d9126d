#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "module/engine_fixture.h"
#include "offline_run.h"

namespace arblex {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> sharedModules() {
    std::vector<fs::path> found;
    fs::path folder = fs::path(ARBLEX_SHARED_DIR) / "mods";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".mod") found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

class SharedModulesTest : public test::EngineTest {};

// Each real module either fails with a loader code or renders to its end or
// the 600-second cap, every byte within 0..252, and the same bytes again when
// rendered a second time in the same process.
TEST_F(SharedModulesTest, EachRendersWithinBoundsAndRepeatably) {
    std::vector<fs::path> modules = sharedModules();
    if (modules.empty()) GTEST_SKIP() << "no shared modules";
    constexpr uint64_t cap = 600ull * 15909;
    for (const fs::path& path : modules) {
        std::vector<uint8_t> first;
        std::vector<uint8_t> second;
        for (std::vector<uint8_t>* samples : {&first, &second}) {
            OfflineEngine engine;
            uint16_t errorCode = 0;
            if (!engine.start(path.c_str(), errorCode)) {
                EXPECT_TRUE(errorCode >= 2 && errorCode <= 9 && errorCode != 8)
                    << path << " error " << errorCode;
                break;
            }
            bool ended = renderSamples(engine, cap, *samples);
            EXPECT_TRUE(ended || samples->size() == cap) << path;
        }
        EXPECT_EQ(first, second) << path;
        if (!first.empty()) {
            EXPECT_LE(*std::max_element(first.begin(), first.end()), 252) << path;
        }
    }
}

}  // namespace
}  // namespace arblex
