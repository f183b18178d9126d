#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command_run.h"
#include "music/module/module_builder.h"

namespace arblex {
namespace {

using test::ModuleBuilder;

using CliRun = CommandRun;

// Runs arblex-render with the arguments.
CliRun render(const std::string& arguments) {
    return runCommand(builtTool("arblex-render") + " " + arguments);
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

uint32_t word(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | b[at + i];
    return value;
}

// One note on the first row of one pattern, with a command beside it.
std::string oneNoteSong(const std::string& name, uint8_t command) {
    ModuleBuilder b;
    b.cell(0, 0, 0, {1, 428, command, 0});
    b.samples[0] = {64, 0, 64, 0, 32, std::vector<uint8_t>(128, 0x40)};
    return b.write(name);
}

// 64 rows at speed 6: the song ends on tick 384.
std::string plainSong() {
    return oneNoteSong("plain.mod", 0);
}

TEST(RenderCli, WavHoldsTheStreamUpToTheSampleThatEndedTheSong) {
    std::string wav = ModuleBuilder::tempPath("plain.wav");
    CliRun run = render(plainSong() + " -o " + wav);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<uint8_t> b = readBytes(wav);
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(word(b, 16, 4), 16u);
    EXPECT_EQ(word(b, 20, 2), 1u) << "PCM";
    EXPECT_EQ(word(b, 22, 2), 1u) << "mono";
    EXPECT_EQ(word(b, 24, 4), 15909u);
    EXPECT_EQ(word(b, 28, 4), 15909u);
    EXPECT_EQ(word(b, 32, 2), 1u);
    EXPECT_EQ(word(b, 34, 2), 8u);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    const uint32_t samples = 384 * 318;
    EXPECT_EQ(word(b, 40, 4), samples);
    EXPECT_EQ(word(b, 4, 4), 36 + samples);
    ASSERT_EQ(b.size(), 44 + samples);
    // Silence until the first row's note sounds after tick 6: 64 x 63 >> 8 = 15.
    for (uint32_t i = 0; i < 6 * 318; ++i) ASSERT_EQ(b[44 + i], 0x80) << i;
    EXPECT_EQ(b[44 + 6 * 318], 0x8F);
}

TEST(RenderCli, MaxSecondsCutsTheStream) {
    std::string wav = ModuleBuilder::tempPath("cut.wav");
    ASSERT_EQ(render(plainSong() + " -o " + wav + " --max-seconds 1").status, 0);
    EXPECT_EQ(readBytes(wav).size(), 44u + 15909 + 1) << "odd data gets a pad byte";
}

// A song that never ends: its first row jumps back to position 0 (B00).
std::string endlessSong() {
    return oneNoteSong("endless.mod", 0xB);
}

// Seconds and ticks share one bound, what one WAV file holds (75 hours), and
// one refusal before anything is played.
TEST(RenderCli, RefusesALengthBeyondWhatAWavFileHolds) {
    const std::string wav = ModuleBuilder::tempPath("too-long.wav");
    for (const char* seconds : {"269971", "270000", "1e9", "1e300"}) {
        CliRun run = render(endlessSong() + " -o " + wav + " --max-seconds " + seconds);
        EXPECT_EQ(run.status, 2) << seconds;
        EXPECT_NE(run.err.find("--max-seconds is at most 269970 (about 75 hours"),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(std::filesystem::exists(wav)) << seconds;
    }
    for (const char* mode : {"--trace-rows", "--trace-ticks", "--stats"}) {
        for (const char* ticks : {"13498501", "999999999999", "99999999999999999999999"}) {
            CliRun run = render(endlessSong() + " " + mode + " --max-ticks " + ticks);
            EXPECT_EQ(run.status, 2) << mode << " " << ticks;
            EXPECT_TRUE(run.out.empty()) << mode << " " << ticks;
            EXPECT_NE(run.err.find("--max-ticks is at most 13498500 (about 75 hours"),
                      std::string::npos)
                << run.err;
        }
    }
}

// Into a pipe the sizes cannot be written afterwards: they say "unknown" and
// the stream follows, the same samples as on a disk; into a file standard
// output gets its real sizes. Both songs are longer than one 64 KB piece; the
// cut one has odd data and so a pad byte.
TEST(RenderCli, StandardOutputTakesTheStream) {
    for (const std::string cut : {"", " --max-seconds 5"}) {
        const std::string wav = ModuleBuilder::tempPath("stdout-file.wav");
        ASSERT_EQ(render(plainSong() + " -o " + wav + cut).status, 0) << cut;
        const std::vector<uint8_t> file = readBytes(wav);
        EXPECT_GT(file.size(), 65536u + 44u) << cut;
        CliRun piped = render(plainSong() + " -o -" + cut);
        ASSERT_EQ(piped.status, 0) << piped.err;
        const std::vector<uint8_t> stream(piped.out.begin(), piped.out.end());
        ASSERT_EQ(stream.size(), file.size()) << cut;
        EXPECT_EQ(word(stream, 4, 4), 0xFFFFFFFFu) << cut;
        EXPECT_EQ(word(stream, 40, 4), 0xFFFFFFFFu) << cut;
        EXPECT_TRUE(std::equal(file.begin() + 44, file.end(), stream.begin() + 44)) << cut;
        const std::string redirected = ModuleBuilder::tempPath("stdout-redirected.wav");
        ASSERT_EQ(render(plainSong() + " -o - >" + redirected + cut).status, 0) << cut;
        EXPECT_EQ(readBytes(redirected), file) << cut;
    }
}

// A write that fails part way (here the file size limit) leaves no partial file.
TEST(RenderCli, AFailedWriteRemovesThePartialFile) {
    const std::string wav = ModuleBuilder::tempPath("partial.wav");
    const std::string errPath = ModuleBuilder::tempPath("partial.err");
    const std::string command = "sh -c \"trap '' XFSZ; ulimit -f 16; exec " +
                                std::string(ARBLEX_BINARY_DIR) + "/arblex-render " + plainSong() +
                                " -o " + wav + "\" 2>" + errPath;
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream err(errPath);
    const std::string message(std::istreambuf_iterator<char>(err), {});
    EXPECT_EQ(message, "arblex-render: cannot write " + wav + ": File too large\n");
    EXPECT_FALSE(std::filesystem::exists(wav));
}

// A song that loops plays one pass, to the tick that fetches a row it has
// played, then fades to silence over 4 s; with --max-seconds it plays that
// long, unfaded. The endless song's row 0 comes again on tick 12.
TEST(RenderCli, ALoopingSongPlaysOnePassThenFadesOut) {
    const std::string wav = ModuleBuilder::tempPath("pass.wav");
    ASSERT_EQ(render(endlessSong() + " -o " + wav).status, 0);
    const std::vector<uint8_t> b = readBytes(wav);
    const uint32_t pass = 12 * 318;
    const uint32_t fade = 4 * 15909;
    ASSERT_EQ(word(b, 40, 4), pass + fade);
    ASSERT_EQ(b.size(), 44u + pass + fade);
    // The note (15 over silence) sounds on through the pass, then falls in
    // equal parts: 15 x (fade - k) / fade for the k-th sample of the fade.
    EXPECT_EQ(b[44 + pass - 1], 0x8F);
    EXPECT_EQ(b[44 + pass], 0x8E);
    EXPECT_EQ(b[44 + pass + fade / 2], 0x87);
    EXPECT_EQ(b[44 + pass + fade - 1], 0x80);
    ASSERT_EQ(render(endlessSong() + " -o " + wav + " --max-seconds 10").status, 0);
    const std::vector<uint8_t> cut = readBytes(wav);
    ASSERT_EQ(cut.size(), 44u + 159090);
    EXPECT_EQ(cut.back(), 0x8F);
    CliRun stats = render(endlessSong() + " --stats");
    EXPECT_EQ(stats.out.substr(0, stats.out.find("commands")),
              "length: 12 ticks, 0.23 s, 1 row times\n"
              "end: returns to position 0, row 0, first played at 0.11 s\n");
}

// Each channel alone through the same engine: the stems add up to the mix,
// sample for sample. Channel 1 plays 0x40 at volume 64, channel 2 0xC0 at 32.
TEST(RenderCli, ChannelStemsAddUpToTheMix) {
    ModuleBuilder b;
    b.cell(0, 0, 0, {1, 428, 0, 0}).cell(0, 0, 1, {2, 214, 0xC, 32});
    b.samples[0] = {64, 0, 64, 0, 32, std::vector<uint8_t>(128, 0x40)};
    b.samples[1] = {64, 0, 64, 0, 32, std::vector<uint8_t>(128, 0xC0)};
    const std::string song = b.write("stems.mod");
    std::vector<std::vector<uint8_t>> wavs;
    for (const char* heard : {"1,2,3,4", "1", "2", "3,4"}) {
        const std::string wav = ModuleBuilder::tempPath("stem.wav");
        ASSERT_EQ(render(song + " -o " + wav + " --channels " + heard).status, 0) << heard;
        wavs.push_back(readBytes(wav));
        ASSERT_EQ(wavs.back().size(), wavs.front().size()) << heard;
    }
    EXPECT_EQ(wavs[1][44 + 6 * 318], 0x8F);
    EXPECT_EQ(wavs[2][44 + 6 * 318], 0x80 - 8);
    for (size_t i = 44; i < wavs[0].size(); ++i) {
        ASSERT_EQ(wavs[0][i] - 0x80,
                  (wavs[1][i] - 0x80) + (wavs[2][i] - 0x80) + (wavs[3][i] - 0x80))
            << i;
    }
    for (const char* bad : {"0", "5", "1,1", "1,", ",1", "12", ""}) {
        EXPECT_EQ(render(song + " -o /dev/null --channels '" + bad + "'").status, 2) << bad;
    }
    EXPECT_EQ(render(song + " --stats --channels 1").status, 2);
}

TEST(RenderCli, TickTraceShowsEveryTickAndTheEnd) {
    CliRun run = render(plainSong() + " --trace-ticks");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "1 0 0 1 | 0 0 0 0 | 0 0 0 0 | 0 0 0 0 | 0 0 0 0");
    EXPECT_NE(run.out.find("\n6 0 1 0 | 428 64 134 63 | 0 0 0 0 |"), std::string::npos);
    EXPECT_EQ(run.out.substr(run.out.size() - 8), "end 384\n");
    CliRun cut = render(plainSong() + " --trace-rows --max-ticks 13");
    EXPECT_EQ(cut.out, "6 0 0 6 F\n12 0 1 6 F\ncut 13\n");
}

TEST(RenderCli, StatsGiveLengthEndAndCommandsPlayed) {
    ModuleBuilder b;
    b.cell(0, 0, 0, {1, 428, 0xF, 3})
        .cell(0, 0, 1, {0, 0, 0xE, 0x62})
        .cell(0, 0, 2, {0, 0, 0xA, 1});
    b.cell(0, 1, 3, {0, 0, 0xD, 0});
    b.samples[0] = {64, 0, 64, 0, 32, std::vector<uint8_t>(128, 0x40)};
    const std::string song = b.write("stats.mod");
    // Row 0 plays three times (E62 with no E60: loop to row 0), then row 1
    // breaks to the next position, the end: 6 ticks lead in, 3 a row after.
    CliRun run = render(song + " --stats");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "length: 15 ticks, 0.29 s, 4 row times\n"
              "end: end of the order list\n"
              "commands played:\n"
              "  Axy volume slide       3\n"
              "  Dxy pattern break      1\n"
              "  Fxx set speed          3\n"
              "  E6x                    3\n");
    CliRun cut = render(song + " --stats --max-ticks 7");
    EXPECT_EQ(cut.out.substr(0, cut.out.find("commands")),
              "length: 7 ticks, 0.13 s, 1 row times\nend: still playing at the limit\n");
}

TEST(RenderCli, FailuresAndUsage) {
    std::string missing = ModuleBuilder::tempPath("missing.mod");
    CliRun failed = render(missing + " -o /dev/null");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err,
              "arblex-render: cannot load " + missing + ": error 1 (the file cannot be opened)\n");
    const std::string oneMode = "-o, --trace-rows, --trace-ticks and --stats exclude each other";
    const struct {
        const char* arguments;
        std::string reason;
    } bad[] = {
        {"", "no MODULE"},
        {"x.mod", "no output: -o, --trace-rows, --trace-ticks or --stats"},
        {"x.mod -o", "-o needs an output file"},
        {"x.mod --trace-rows --max-seconds 3",
         "--max-seconds is for a WAV; a trace or --stats takes --max-ticks"},
        {"x.mod -o a.wav --max-ticks 3",
         "--max-ticks is for a trace or --stats; a WAV takes --max-seconds"},
        {"x.mod --trace-rows --trace-ticks", oneMode},
        {"x.mod y.mod --trace-rows", "unexpected argument y.mod"},
        {"x.mod --bogus", "unknown option --bogus"},
        {"x.mod --stats --max-seconds 3",
         "--max-seconds is for a WAV; a trace or --stats takes --max-ticks"},
        {"x.mod --stats --trace-rows", oneMode},
        {"x.mod --stats --max-ticks many", "--max-ticks needs a whole number"},
    };
    for (const auto& b : bad) {
        CliRun run = render(b.arguments);
        EXPECT_EQ(run.status, 2) << b.arguments;
        EXPECT_EQ(run.err.rfind("arblex-render: " + b.reason + "\nusage: arblex-render", 0), 0u)
            << b.arguments << ": " << run.err;
    }
    CliRun help = render("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: arblex-render", 0), 0u);
}

}  // namespace
}  // namespace arblex
