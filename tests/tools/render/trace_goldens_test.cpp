// Each shared module's tick trace kept as text under traces/: the first
// goldenLines lines as `arblex-render MODULE --trace-ticks` prints them (line n
// is tick n: position, row, tick, then per channel period, volume, step and mix
// volume), then one line with the count and SHA-256 of the lines after them.
// A change in the first ticks fails with the tick and both lines; a change
// later fails on the digest. ARBLEX_WRITE_GOLDENS=1 rewrites the files (then
// read the diff before committing it). Skipped when the shared modules' folder
// (ARBLEX_SHARED_MODS) is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "music/module/engine_fixture.h"
#include "offline_run.h"
#include "sha256.h"

namespace arblex {
namespace {

namespace fs = std::filesystem;

const fs::path modsDir = fs::path(ARBLEX_SHARED_MODS);
const fs::path goldenDir = ARBLEX_TRACE_GOLDENS;

constexpr uint64_t traceTickCap = 30000;  // the tool's default cap
constexpr size_t goldenLines = 2000;

// What the golden file of a module holds now: its head and the rest's digest,
// or the loader's error code.
std::string goldenText(const fs::path& module) {
    OfflineEngine engine;
    uint16_t errorCode = 0;
    if (!engine.start(module.c_str(), errorCode))
        return "error " + std::to_string(errorCode) + "\n";
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    traceTicks(engine, traceTickCap, out);
    std::fclose(out);
    const std::string trace(text, size);
    std::free(text);
    size_t headEnd = 0;
    for (size_t n = 0; n < goldenLines && headEnd < trace.size(); ++n)
        headEnd = trace.find('\n', headEnd) + 1;
    const std::string rest = trace.substr(headEnd);
    const auto restLines = std::count(rest.begin(), rest.end(), '\n');
    return trace.substr(0, headEnd) + "rest: " + std::to_string(restLines) + " lines, sha256 " +
           test::sha256Hex(rest) + "\n";
}

std::string readText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The first line where two texts part, with both sides.
std::string firstDifference(const std::string& want, const std::string& now) {
    std::istringstream a(want), b(now);
    std::string lineA, lineB;
    for (size_t n = 1;; ++n) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB) return "no difference";
        if (moreA && moreB && lineA == lineB) continue;
        const std::string where = n <= goldenLines ? "tick " + std::to_string(n)
                                                   : "the digest of the ticks after the head";
        return where + "\n  golden: " + (moreA ? lineA : "(none)") +
               "\n  now:    " + (moreB ? lineB : "(none)");
    }
}

std::string goldenName(const fs::path& module) {
    return module.filename().string() + ".trace";
}

class TraceGoldensTest : public test::EngineTest {};

TEST_F(TraceGoldensTest, EveryModuleTracesAsItsGolden) {
    if (!fs::is_directory(modsDir)) GTEST_SKIP() << "no shared modules";
    const bool write = std::getenv("ARBLEX_WRITE_GOLDENS") != nullptr;
    std::set<std::string> modules;
    for (const auto& entry : fs::directory_iterator(modsDir))
        if (entry.path().extension() == ".mod") modules.insert(entry.path().string());
    for (const fs::path module : modules) {
        const fs::path golden = goldenDir / goldenName(module);
        const std::string now = goldenText(module);
        if (write) {
            std::ofstream(golden, std::ios::binary) << now;
            continue;
        }
        if (!fs::exists(golden)) {
            ADD_FAILURE() << module.filename() << " has no golden trace; write it with "
                          << "ARBLEX_WRITE_GOLDENS=1";
            continue;
        }
        const std::string want = readText(golden);
        EXPECT_TRUE(want == now) << module.filename() << " departs from " << golden << " at "
                                 << firstDifference(want, now);
    }
}

}  // namespace
}  // namespace arblex
