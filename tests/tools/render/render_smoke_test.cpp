#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "music/module/engine_fixture.h"
#include "offline_run.h"

namespace arblex {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> sharedModules() {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(ARBLEX_SHARED_MODS), error)) {
        if (entry.path().extension() == ".mod") found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Renders up to a number of samples; false with the loader's code when it does not load.
bool render(const fs::path& path, uint64_t maxSamples, std::vector<uint8_t>& samples, bool& ended,
            uint16_t& errorCode) {
    OfflineEngine engine;
    if (!engine.start(path.c_str(), errorCode)) return false;
    ended = renderSamples(engine, maxSamples, samples);
    return true;
}

// The process has one PC and one music engine: a second engine would drive the same ones.
TEST(OfflineEngineTest, RefusesASecondWhileOneLives) {
    {
        OfflineEngine first;
        EXPECT_THROW(OfflineEngine second, std::logic_error);
    }
    EXPECT_NO_THROW(OfflineEngine again);
}

TEST(SharedModules, FolderPresent) {
    if (sharedModules().empty()) GTEST_SKIP() << "no shared modules";
}

class SharedModuleTest : public test::EngineTest, public testing::WithParamInterface<fs::path> {};

// A real module either fails with a loader code or renders to its end or the
// 600-second cap, every byte within 0..252, and its first minute comes out the
// same when rendered again in the same process.
TEST_P(SharedModuleTest, RendersWithinBoundsAndRepeatably) {
    constexpr uint64_t cap = 600ull * 15909;
    std::vector<uint8_t> first;
    bool ended = false;
    uint16_t errorCode = 0;
    if (!render(GetParam(), cap, first, ended, errorCode)) {
        EXPECT_TRUE(errorCode >= 2 && errorCode <= 9 && errorCode != 8) << errorCode;
        return;
    }
    EXPECT_TRUE(ended || first.size() == cap);
    ASSERT_FALSE(first.empty());
    EXPECT_LE(*std::max_element(first.begin(), first.end()), 252);
    std::vector<uint8_t> again;
    uint64_t minute = std::min<uint64_t>(first.size(), 60ull * 15909);
    ASSERT_TRUE(render(GetParam(), minute, again, ended, errorCode));
    EXPECT_TRUE(std::equal(again.begin(), again.end(), first.begin()));
}

INSTANTIATE_TEST_SUITE_P(Mods, SharedModuleTest, testing::ValuesIn(sharedModules()),
                         [](const testing::TestParamInfo<fs::path>& param) {
                             std::string name = param.param.stem().string();
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SharedModuleTest);

}  // namespace
}  // namespace arblex
