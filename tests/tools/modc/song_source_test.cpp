// Small sources through the whole tool, down to the bytes of the file; and the
// issue's own song.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>

#include "module_image.h"
#include "song_source.h"
#include "song_stats.h"
#include "source_error.h"

namespace arblex::modc {
namespace {

const char* const twoSamples = R"(title tiny song
sample 2 beep
  volume 50
  finetune -1
  length 600
  loop 86 514
  layer square level 100 cycle 32
end
sample 31 tick
  length 10
  layer noise level 20
end
)";

std::vector<uint8_t> build(const std::string& song) {
    return writeModule(compileSources({{"samples.txt", twoSamples}, {"song.txt", song}}));
}

uint16_t bigEndian(const std::vector<uint8_t>& file, size_t offset) {
    return uint16_t(file[offset] << 8 | file[offset + 1]);
}

TEST(WriteModule, HeaderSamplesPatternsAndDataLieWhereTheLoaderReadsThem) {
    const std::vector<uint8_t> file = build(R"(order 1 0 1
pattern 0
00 C-2 02 F03 | ... .. ... | ... .. ... | B-3 31 C00
end
pattern 1
  ModPlug Tracker MOD
  |C-402...A04|...........|...........|...........|
end
)");
    ASSERT_EQ(file.size(), 1084u + 2 * 1024 + 600 + 10);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 9), "tiny song");
    const size_t beep = 20 + 30 * 1;
    EXPECT_EQ(std::string(file.begin() + beep, file.begin() + beep + 4), "beep");
    EXPECT_EQ(bigEndian(file, beep + 22), 300);  // length in words
    EXPECT_EQ(file[beep + 24], 15);              // finetune -1
    EXPECT_EQ(file[beep + 25], 50);
    EXPECT_EQ(bigEndian(file, beep + 26), 43);   // loop start in words
    EXPECT_EQ(bigEndian(file, beep + 28), 257);  // loop length in words
    const size_t tick = 20 + 30 * 30;
    EXPECT_EQ(bigEndian(file, tick + 22), 5);
    EXPECT_EQ(file[tick + 25], 64);            // volume when none is given
    EXPECT_EQ(bigEndian(file, tick + 28), 1);  // no loop, as trackers store it
    EXPECT_EQ(bigEndian(file, 20 + 22), 0);    // an undefined slot is empty
    EXPECT_EQ(file[950], 3);
    EXPECT_EQ(file[952], 1);
    EXPECT_EQ(file[953], 0);
    EXPECT_EQ(file[954], 1);
    EXPECT_EQ(file[955], 0);
    EXPECT_EQ(std::string(file.begin() + 1080, file.begin() + 1084), "M.K.");
    // Pattern 0, row 0: channel 1 and channel 4.
    const std::vector<uint8_t> row0(file.begin() + 1084, file.begin() + 1084 + 16);
    EXPECT_EQ(row0, (std::vector<uint8_t>{0x01, 0xAC, 0x2F, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0x10,
                                          0x71, 0xFC, 0x00}));
    // Pattern 1, row 0, pasted from a clipboard: C-4 there is 856 here.
    const size_t pattern1 = 1084 + 1024;
    EXPECT_EQ(bigEndian(file, pattern1) & 0x0FFF, 856);
    EXPECT_EQ(file[pattern1 + 2], 0x2A);
    EXPECT_EQ(file[pattern1 + 16], 0);  // the rows not written are empty
    // Sample data follows in slot order: 600 bytes of the square, then 10.
    EXPECT_EQ(int8_t(file[pattern1 + 1024]), 99);
    EXPECT_EQ(int8_t(file[pattern1 + 1024 + 16]), -100);
}

TEST(CompileSources, ErrorsNameFileAndLine) {
    struct Case {
        std::string song;
        const char* message;
    };
    const Case cases[] = {
        {"order 0\npattern 0\nC-2 02 ... | ... .. ... | ... .. ... | C-9 .. ...\nend\n",
         "song.txt:3: channel 4: note 'C-9' is outside octaves 1..3"},
        {"order 0\n\npattern 0\n; a comment\nC-2 05 ... | ... .. ... | ... .. ... | ... .. "
         "...\nend\n",
         "song.txt:5: channel 1: sample 5 is not defined"},
        {"order 0\npattern 0\n... .. ... | ... .. Z00 | ... .. ... | ... .. ...\nend\n",
         "song.txt:3: channel 2: bad command 'Z00'"},
        {"order 0 1\npattern 0\nend\n", "song.txt:1: pattern 1 is not defined"},
        {"order 0\npattern 0\nend\npattern 3\nend\n", "song.txt:4: pattern 3 lies above"},
        {"order 0\npattern 0\n", "song.txt:2: missing 'end'"},
        {"order 0\ntempo 125\n", "song.txt:2: unknown statement 'tempo'"},
        {"order 0\npattern 0\nend\npattern 0\nend\n", "song.txt:4: pattern 0 is defined twice"},
        {"pattern 0\nend\n", "the song has no 'order'"},
        {"order 0\nsample 3 x\n  length 301\n", "song.txt:3: length 301 is odd"},
        {"order 0\nsample 3 x\n  length 300\n  loop 200 200\n  layer sine\nend\n",
         "song.txt:6: loop ends after the sample's 300 bytes"},
        {"order 0\nsample 3 x\n  length 300\n  layer wobble\nend\n", "song.txt:4: unknown wave"},
        {"order 0\nsample 3 x\n  length 300\n  layer sine level 200\nend\n",
         "song.txt:4: level '200' is not a number 0..127"},
        {"order 0\nsample 2 again\n", "song.txt:2: sample 2 is defined twice"},
    };
    for (const Case& c : cases) {
        try {
            build(c.song);
            ADD_FAILURE() << c.message;
        } catch (const SourceError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        }
    }
}

TEST(CompileSources, MoreThan64RowsIsAnError) {
    std::string song = "order 0\npattern 0\n";
    for (int r = 0; r < 65; ++r) song += "... .. ... | ... .. ... | ... .. ... | ... .. ...\n";
    try {
        build(song + "end\n");
        ADD_FAILURE();
    } catch (const SourceError& error) {
        EXPECT_STREQ(error.what(), "song.txt:67: pattern has more than 64 rows");
    }
}

std::string emptyRows(int count) {
    std::string rows;
    for (int r = 0; r < count; ++r) rows += "... .. ... | ... .. ... | ... .. ... | ... .. ...\n";
    return rows;
}

TEST(PlayThrough, CountsRowTimesThroughSpeedsBreaksAndLoops) {
    // Pattern 0: speed 3 for rows 0..9, a loop over rows 2..4 played three
    // times, a break at row 9 to row 5 of pattern 1, which plays to its end.
    const std::string song =
        "order 0 1\npattern 0\n"
        "... .. F03 | ... .. ... | ... .. ... | ... .. ...\n" +
        emptyRows(1) + "... .. ... | ... .. E60 | ... .. ... | ... .. ...\n" + emptyRows(1) +
        "... .. ... | ... .. E62 | ... .. ... | ... .. ...\n" + emptyRows(4) +
        "... .. ... | ... .. ... | ... .. ... | ... .. D05\n"
        "end\npattern 1\nend\n";
    const SongRun stats = playThrough(compileSources({{"s", twoSamples}, {"t", song}}));
    EXPECT_TRUE(stats.ended);
    EXPECT_EQ(stats.rowTimes, 10u + 6u + 59u);
    // Six ticks at the loader's speed lead to the first row; the speed then
    // stays 3, and the song ends on the tick that fetches its last row.
    EXPECT_EQ(stats.ticks, 6u + (10u + 6u + 59u - 1u) * 3);
    EXPECT_EQ(stats.commands[0xF], 1u);
    EXPECT_EQ(stats.commands[16 + 6], 1u + 2u + 3u);
    EXPECT_EQ(stats.commands[0xD], 1u);
}

// A jump back never ends the song: one pass lasts until the flow comes back
// to a row it has played. Row 0 of position 1 jumps to row 32 of position 0.
TEST(PlayThrough, AJumpBackEndsOnePassWhereTheFlowReturns) {
    const std::string song = "order 0 1\npattern 0\n" + emptyRows(63) +
                             "... .. ... | ... .. ... | ... .. ... | ... .. ...\nend\n"
                             "pattern 1\n... .. B00 | ... .. D32 | ... .. ... | ... .. ...\nend\n";
    const SongRun stats = playThrough(compileSources({{"s", twoSamples}, {"t", song}}), 600);
    EXPECT_FALSE(stats.ended);
    ASSERT_TRUE(stats.returned);
    EXPECT_EQ(stats.loopPosition, 0u);
    EXPECT_EQ(stats.loopRow, 32u);
    EXPECT_EQ(stats.loopTick, 6u + 32 * 6);
    // 65 rows, and the tick that fetches row 32 again.
    EXPECT_EQ(stats.rowTimes, 65u);
    EXPECT_EQ(stats.ticks, 6u + 65 * 6);
    EXPECT_EQ(stats.commands[0xB], 1u);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ModuleImage arblexSong() {
    const std::string dir = ARBLEX_MUSIC_DIR;
    return compileSources({{"arblex-samples.txt", readFile(dir + "/arblex-samples.txt")},
                           {"arblex-song.txt", readFile(dir + "/arblex-song.txt")}});
}

// The issue's song loops: after the intro, one pass of 90 s to four minutes
// comes back to the theme at position 2 (never to the intro), by a jump.
TEST(ArblexSong, OnePassOfOneAndAHalfToFourMinutesReturnsToTheTheme) {
    const ModuleImage module = arblexSong();
    const SongRun stats = playThrough(module);
    EXPECT_FALSE(stats.ended);
    ASSERT_TRUE(stats.returned);
    EXPECT_EQ(stats.loopPosition, 2u);
    EXPECT_EQ(stats.loopRow, 0u);
    const uint64_t seconds = songCentiseconds(stats.ticks) / 100;
    EXPECT_GE(seconds, 90u);
    EXPECT_LE(seconds, 240u);
    EXPECT_EQ(stats.commands[0xB], 1u);
    for (int command : {0x0, 0x1, 0x2, 0x3, 0x4, 0x9, 0xA, 0xD, 16 + 6})
        EXPECT_GT(stats.commands[size_t(command)], 0u) << command;
}

// Our replayer repeats a loop's bytes but the last 3, and the first wrap jumps
// back from the sample's end: both jumps of every looped sample of the song
// land on the same point of its cycles.
TEST(ArblexSong, LoopedSamplesRepeatWholeCyclesOverWhatIsReplayed) {
    const ModuleImage module = arblexSong();
    int looped = 0;
    for (const SampleImage& sample : module.samples) {
        if (sample.repeatLength < 4) continue;
        ++looped;
        const std::vector<int8_t>& data = sample.data;
        const size_t start = sample.repeatStart * 2u;
        const size_t repeated = sample.repeatLength * 2u - 3;
        ASSERT_GE(data.size() - start, repeated + 3) << sample.name;
        int worst = 0;
        // Each pass goes on at the loop start from the byte `repeated` further on.
        for (size_t i = start; i + repeated < data.size(); ++i)
            worst = std::max(worst, std::abs(data[i] - data[i + repeated]));
        // The first wrap goes on there from the sample's end: the last
        // `repeated` bytes lead into the loop start as a pass does.
        const size_t lastPass = data.size() - repeated;
        for (size_t j = 0; j < repeated; ++j)
            worst = std::max(worst, std::abs(data[start + j] - data[lastPass + j]));
        EXPECT_LE(worst, 1) << sample.name;
    }
    EXPECT_GE(looped, 4);
}

// At the first wrap the replayer reads the byte past the sample's data as 0,
// where the wave would be at the loop start: a loop that starts far from 0
// clicks once for every note.
TEST(ArblexSong, FirstWrapOfEveryLoopReadsWhatTheWaveHoldsThere) {
    int looped = 0;
    for (const SampleImage& sample : arblexSong().samples) {
        if (sample.repeatLength < 4) continue;
        ++looped;
        EXPECT_LE(std::abs(sample.data[sample.repeatStart * 2u]), 2) << sample.name;
    }
    EXPECT_GE(looped, 4);
}

// Power of the component that makes `cycles` turns over the bytes.
double power(const std::vector<int8_t>& data, size_t start, size_t count, size_t cycles) {
    double re = 0;
    double im = 0;
    for (size_t i = 0; i < count; ++i) {
        const double angle = 2 * std::numbers::pi * double(cycles * i) / double(count);
        re += data[start + i] * std::cos(angle);
        im += data[start + i] * std::sin(angle);
    }
    return re * re + im * im;
}

// A held bass note sounds at its written pitch only if its fundamental leads:
// layers whose fundamentals cancel leave the octave above it the loudest.
// The lowest component of the repeated bytes must be above the one twice as high.
TEST(ArblexSong, HeldBassNoteHasItsFundamentalAboveItsSecondHarmonic) {
    const ModuleImage module = arblexSong();
    const auto bass = std::find_if(module.samples.begin(), module.samples.end(),
                                   [](const SampleImage& s) { return s.name == "bass"; });
    ASSERT_NE(bass, module.samples.end());
    const size_t start = bass->repeatStart * 2u;
    const size_t repeated = bass->repeatLength * 2u - 3;
    std::vector<double> components(65);
    for (size_t k = 1; k < components.size(); ++k)
        components[k] = power(bass->data, start, repeated, k);
    const double loudest = *std::max_element(components.begin(), components.end());
    size_t fundamental = 1;
    while (components[fundamental] < loudest / 100) ++fundamental;
    ASSERT_LT(2 * fundamental, components.size());
    EXPECT_GT(components[fundamental], 2 * components[2 * fundamental]) << fundamental;
}

}  // namespace
}  // namespace arblex::modc
