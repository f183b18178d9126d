// The regression net over the shared real modules: each one's tick trace and
// its first minute as a WAV file must hash to the table's values, made from a
// checked engine. A change of the table needs a reason in the note.
// Skipped when the shared modules' folder (ARBLEX_SHARED_MODS) is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "module_digests.h"
#include "music/module/engine_fixture.h"
#include "music/module/module_builder.h"
#include "offline_run.h"
#include "sha256.h"
#include "wav_file.h"

namespace arblex {
namespace {

namespace fs = std::filesystem;

const fs::path modsDir = fs::path(ARBLEX_SHARED_MODS);

constexpr uint64_t traceTickCap = 30000;  // the tool's default cap
constexpr uint64_t wavSamples = 60ull * 15909;

struct ModuleRun {
    uint16_t errorCode = 0;  // 0: the module loads
    std::string trace;       // what --trace-ticks prints
    std::string wav;         // the file -o writes for --max-seconds 60
};

ModuleRun run(const fs::path& path) {
    ModuleRun r;
    {
        OfflineEngine engine;
        if (!engine.start(path.c_str(), r.errorCode)) return r;
        char* text = nullptr;
        size_t size = 0;
        std::FILE* out = open_memstream(&text, &size);
        traceTicks(engine, traceTickCap, out);
        std::fclose(out);
        r.trace.assign(text, size);
        std::free(text);
    }
    OfflineEngine engine;
    uint16_t ignored = 0;
    engine.start(path.c_str(), ignored);
    std::vector<uint8_t> samples;
    renderSamples(engine, wavSamples, samples);
    const std::string wavPath = test::ModuleBuilder::tempPath(path.stem().string() + ".wav");
    writeWavFile(wavPath, samples, 15909);
    std::ifstream file(wavPath, std::ios::binary);
    r.wav.assign(std::istreambuf_iterator<char>(file), {});
    fs::remove(wavPath);
    return r;
}

// The trace cut into pieces of segmentLines lines, the last one shorter.
std::vector<std::string> segments(const std::string& trace) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < trace.size()) {
        size_t end = start;
        for (uint32_t n = 0; n < segmentLines && end < trace.size(); ++n)
            end = trace.find('\n', end) + 1;
        pieces.push_back(trace.substr(start, end - start));
        start = end;
    }
    return pieces;
}

std::string segmentDigests(const std::string& trace) {
    std::string digests;
    for (const std::string& piece : segments(trace))
        digests += (digests.empty() ? "" : " ") + test::sha256Hex(piece).substr(0, segmentDigits);
    return digests;
}

// The table row that describes the run, to paste when a change is meant.
std::string tableRow(const std::string& name, const ModuleRun& r) {
    if (r.errorCode != 0)
        return "{\"" + name + "\", " + std::to_string(r.errorCode) + ", \"\", \"\", \"\"},";
    // The piece digests as literals of 20 each, to keep the lines short.
    const std::string digests = segmentDigests(r.trace);
    const size_t chunk = 20 * (segmentDigits + 1);
    std::string literals;
    for (size_t at = 0; at < digests.size(); at += chunk)
        literals += "\n \"" + digests.substr(at, chunk) + "\"";
    return "{\"" + name + "\", 0,\n \"" + test::sha256Hex(r.trace) + "\",\n \"" +
           test::sha256Hex(r.wav) + "\"," + literals + "},";
}

// Where the trace first departs from the table: the first line of the first
// segment whose digest differs, and the range to compare by hand.
std::string firstDifference(const std::string& trace, const ModuleDigests& expected) {
    const std::vector<std::string> pieces = segments(trace);
    const std::string wanted = expected.traceSegments;
    // Kept in the build folder, where it outlives the test for the comparison.
    const fs::path keptFolder = fs::path(ARBLEX_BINARY_DIR) / "traces";
    fs::create_directories(keptFolder);
    const std::string kept = (keptFolder / (expected.module + std::string(".trace"))).string();
    std::ofstream(kept) << trace;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::string digest = test::sha256Hex(pieces[i]).substr(0, segmentDigits);
        const size_t at = i * (segmentDigits + 1);
        if (at < wanted.size() && wanted.compare(at, segmentDigits, digest) == 0) continue;
        const size_t first = i * segmentLines + 1;
        return "the trace first differs within lines " + std::to_string(first) + ".." +
               std::to_string(first + segmentLines - 1) + ", where line " + std::to_string(first) +
               " now reads:\n  " + pieces[i].substr(0, pieces[i].find('\n')) +
               "\nthe whole trace now is in " + kept + "; compare it with `arblex-render " +
               expected.module + " --trace-ticks` from a build of the table's commit";
    }
    return "the trace is longer or shorter than the table's (" + std::to_string(pieces.size()) +
           " segments of " + std::to_string(segmentLines) + " lines now)";
}

bool folderPresent() {
    return fs::is_directory(modsDir);
}

class ModuleDigestsTest : public test::EngineTest,
                          public testing::WithParamInterface<ModuleDigests> {};

TEST_P(ModuleDigestsTest, TraceAndFirstMinuteHashAsInTheTable) {
    const ModuleDigests& expected = GetParam();
    const fs::path path = modsDir / expected.module;
    if (!fs::exists(path)) GTEST_SKIP() << path << " absent";
    const ModuleRun r = run(path);
    const std::string now = tableRow(expected.module, r);
    ASSERT_EQ(r.errorCode, expected.errorCode) << "the row it would take now:\n" << now;
    if (r.errorCode != 0) return;
    EXPECT_EQ(test::sha256Hex(r.trace), expected.traceSha256)
        << firstDifference(r.trace, expected) << "\nthe row it would take now:\n"
        << now;
    EXPECT_EQ(test::sha256Hex(r.wav), expected.wavSha256) << "the row it would take now:\n" << now;
}

INSTANTIATE_TEST_SUITE_P(Mods, ModuleDigestsTest, testing::ValuesIn(moduleDigests),
                         [](const testing::TestParamInfo<ModuleDigests>& param) {
                             std::string name = fs::path(param.param.module).stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ModuleDigestsTest);

class ModuleDigestsFolder : public test::EngineTest {};

// A module added to the folder needs its row: the test prints it.
TEST_F(ModuleDigestsFolder, TableCoversTheFolder) {
    if (!folderPresent()) GTEST_SKIP() << "no shared modules";
    std::set<std::string> listed;
    for (const ModuleDigests& row : moduleDigests) listed.insert(row.module);
    for (const auto& entry : fs::directory_iterator(modsDir)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".mod" || listed.count(name) != 0) continue;
        ADD_FAILURE() << name << " has no row; the row it would take now:\n"
                      << tableRow(name, run(entry.path()));
    }
}

}  // namespace
}  // namespace arblex
