// Looped samples from the tool, heard through the real engine: a loop holds
// whole cycles over the bytes the replayer repeats (3 short of the loop's
// length); the song returns to its theme without a seam, and its
// glides arrive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "module_image.h"
#include "music/module/engine_fixture.h"
#include "offline_run.h"
#include "song_pass.h"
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

constexpr uint64_t sampleRate = 15909;

// The built song loops: one pass, then a fade into the theme it returns to.
// At the return nothing clicks, and the second before it and the second after
// it (rendered on, unfaded) are about as loud, and the downbeat it lands on
// steps no more than when the theme first began: the return sounds as a
// continuation, not as a new start.
TEST_F(LoopSeam, BuiltSongReturnsToItsThemeWithoutASeam) {
    std::vector<uint8_t> faded(700 * sampleRate);
    uint64_t pass = 0;
    uint64_t firstTime = 0;  // the sample where the theme first began
    {
        OfflineEngine engine;
        uint16_t errorCode = 0;
        ASSERT_TRUE(engine.start(ARBLEX_BINARY_DIR "/arblex.mus", errorCode)) << errorCode;
        SongPass songPass(engine, 600 * sampleRate);
        faded.resize(songPass.render(faded.data(), faded.size()));
        ASSERT_TRUE(songPass.returns().returned());
        pass = songPass.passSamples();
        firstTime = songPass.returns().firstFetchTick() * 318;
    }
    ASSERT_EQ(faded.size(), pass + 4 * sampleRate);
    EXPECT_EQ(faded.back(), 0x80);
    OfflineEngine engine;
    uint16_t errorCode = 0;
    ASSERT_TRUE(engine.start(ARBLEX_BINARY_DIR "/arblex.mus", errorCode)) << errorCode;
    std::vector<uint8_t> on;
    EXPECT_FALSE(renderSamples(engine, pass + sampleRate, on));
    ASSERT_EQ(on.size(), pass + sampleRate);
    EXPECT_TRUE(std::equal(on.begin(), on.begin() + std::ptrdiff_t(pass), faded.begin()));
    auto power = [&](uint64_t from) {
        double sum = 0;
        for (uint64_t i = from; i < from + sampleRate; ++i)
            sum += (on[i] - 128.0) * (on[i] - 128.0);
        return sum;
    };
    const double ratio = power(pass) / power(pass - sampleRate);
    EXPECT_GT(ratio, 0.5);
    EXPECT_LT(ratio, 2.0);
    // The downbeat's notes step as much as they did when the theme first began.
    EXPECT_LE(std::abs(on[pass] - on[pass - 1]), std::abs(on[firstTime] - on[firstTime - 1]) + 8);
}

// Every tone portamento of the song reaches the note it names within its row,
// so that no glide is left hanging between two notes.
TEST_F(LoopSeam, EveryGlideOfTheBuiltSongReachesItsNote) {
    OfflineEngine engine;
    uint16_t errorCode = 0;
    ASSERT_TRUE(engine.start(ARBLEX_BINARY_DIR "/arblex.mus", errorCode)) << errorCode;
    const MusicEngine& m = engine.music();
    RowReturns returns;
    bool gliding[4] = {};
    int glides = 0;
    bool ended = false;
    runTicks(engine, 30000, ended, [&](uint64_t n, const TickBefore& before) {
        if (returns.returnsAt(before, n)) return false;
        for (size_t c = 0; c < 4; ++c) {
            const uint8_t command = m.channels[c].commandWord >> 8 & 0x0F;
            const bool note = (m.channels[c].noteWord & 0x0FFF) != 0;
            if (fetchesRow(before.song) && note && (command == 3 || command == 5)) {
                gliding[c] = true;
                ++glides;
            }
            // The row's last tick: the next one fetches a row.
            if (gliding[c] && fetchesRow(m.songState)) {
                EXPECT_EQ(m.channels[c].portaTarget, 0)
                    << "channel " << c + 1 << " position " << unsigned(m.songState.songPosition)
                    << " row " << m.songState.rowOffset / 16 - 1 << " ends at period "
                    << m.channels[c].period;
                gliding[c] = false;
            }
        }
        return true;
    });
    EXPECT_TRUE(returns.returned());
    EXPECT_GE(glides, 10);
}

}  // namespace
}  // namespace arblex
