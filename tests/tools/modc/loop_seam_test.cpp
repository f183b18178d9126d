// Looped samples from the tool, heard through the real engine: a loop holds
// whole cycles over the bytes the replayer repeats (3 short of the loop's
// length), and the song falls silent once it has ended.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "module_image.h"
#include "music/module/engine_fixture.h"
#include "offline_run.h"
#include "song_source.h"
#include "test_folder.h"

namespace arblex {
namespace {

namespace fs = std::filesystem;

// One note held on channel 1. Finetune +1 makes B-1 period 450, step 128:
// every byte is read twice. The square's cycle of 33 bytes has 15 high bytes
// from byte 1 on (byte 0 alone starts high), so its data repeats exactly every
// 33 bytes there, and a seamless loop every 66 output samples.
std::string heldNote(int length, int loopStart, int loopLength) {
    return "order 0\nsample 1 square\n  finetune 1\n  length " + std::to_string(length) +
           "\n  loop " + std::to_string(loopStart) + " " + std::to_string(loopLength) +
           "\n  layer square level 100 cycle 33 duty 124\nend\n"
           "pattern 0\nB-1 01 ... | ... .. ... | ... .. ... | ... .. ...\nend\n";
}

std::vector<uint8_t> render(const std::string& source, uint64_t samples) {
    const fs::path path = tempPath("loop-seam.mus");
    const std::vector<uint8_t> bytes = modc::writeModule(modc::compileSources({{"held", source}}));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    OfflineEngine engine;
    uint16_t errorCode = 0;
    std::vector<uint8_t> out;
    if (!engine.start(path.c_str(), errorCode)) return out;
    while (out.size() < samples) out.push_back(engine.interrupt());
    fs::remove(path);
    return out;
}

// The first row plays at the sixth tick (speed 6).
constexpr size_t noteStart = 6 * 318;

// Output samples that differ from those a whole number of cycles earlier,
// counted from after the first wrap (which reads the byte past the data).
int seamFaults(const std::vector<uint8_t>& out, int length) {
    constexpr size_t period = 66;
    const size_t start = noteStart + 2 * size_t(length) + 4 * period;
    int faults = 0;
    for (size_t i = start; i < out.size(); ++i) faults += out[i] != out[i - period];
    return faults;
}

class LoopSeam : public test::EngineTest {};

TEST_F(LoopSeam, OnlyWholeCyclesOverTheRepeatedBytesPlayWithoutASeam) {
    struct Case {
        int length;
        int loopStart;
        int loopLength;
        bool seamless;
    };
    const Case cases[] = {
        {66 + 462, 66, 234, true},    // repeats 231 = 7 x 33 bytes; the first wrap jumps 14 x 33
        {66 + 4554, 66, 2280, true},  // 69 cycles repeated, 138 at the first wrap
        {66 + 200, 66, 200, false},   // 6 cycles plus 2 bytes: every pass skips a byte
        {66 + 462, 66, 462, false},   // 14 cycles over the loop's own length
    };
    for (const Case& c : cases) {
        const uint64_t samples = noteStart + 2 * uint64_t(c.length) + 6 * uint64_t(c.loopLength);
        const std::vector<uint8_t> out =
            render(heldNote(c.length, c.loopStart, c.loopLength), samples);
        ASSERT_EQ(out.size(), samples);
        if (c.seamless) {
            EXPECT_EQ(seamFaults(out, c.length), 0) << c.loopLength;
        } else {
            EXPECT_GT(seamFaults(out, c.length), 5) << c.loopLength;
        }
    }
}

// The built song: once it has ended, every voice is silent, loops included.
TEST_F(LoopSeam, BuiltSongEndsWithEveryVoiceSilent) {
    OfflineEngine engine;
    uint16_t errorCode = 0;
    ASSERT_TRUE(engine.start(ARBLEX_BINARY_DIR "/arblex.mus", errorCode)) << errorCode;
    std::vector<uint8_t> song;
    ASSERT_TRUE(renderSamples(engine, 240ull * 15909, song));
    EXPECT_GE(song.size(), 120ull * 15909);
    for (int i = 0; i < 2 * 15909; ++i) ASSERT_EQ(engine.interrupt(), 0x80) << i;
}

}  // namespace
}  // namespace arblex
