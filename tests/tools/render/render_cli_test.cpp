#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "music/module/module_builder.h"

namespace arblex {
namespace {

using test::ModuleBuilder;

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Runs arblex-render with the arguments, capturing both streams.
CliRun render(const std::string& arguments) {
    std::string errPath = ModuleBuilder::tempPath("render.err");
    std::string command =
        std::string(ARBLEX_BINARY_DIR) + "/arblex-render " + arguments + " 2>" + errPath;
    CliRun run{};
    std::FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer;
    size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), got);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errPath);
    run.err.assign(std::istreambuf_iterator<char>(err), {});
    return run;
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

// One pattern of 64 rows at speed 6: the song ends on tick 384.
std::string plainSong() {
    ModuleBuilder b;
    b.cell(0, 0, 0, {1, 428, 0, 0});
    b.samples[0] = {64, 0, 64, 0, 32, std::vector<uint8_t>(128, 0x40)};
    return b.write("plain.mod");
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

// The file is written a piece at a time and its sizes filled in at the end; an
// output that cannot seek gets the same bytes in one go. Both songs are longer
// than one piece; the cut one has odd data and so a pad byte.
TEST(RenderCli, APipeGetsTheSameFileAsADisk) {
    for (const std::string cut : {"", " --max-seconds 5"}) {
        std::string wav = ModuleBuilder::tempPath("disk.wav");
        ASSERT_EQ(render(plainSong() + " -o " + wav + cut).status, 0) << cut;
        std::vector<uint8_t> disk = readBytes(wav);
        CliRun piped = render(plainSong() + " -o /dev/stdout" + cut);
        ASSERT_EQ(piped.status, 0) << piped.err;
        EXPECT_GT(disk.size(), 65536u + 44u) << cut;
        EXPECT_EQ(std::vector<uint8_t>(piped.out.begin(), piped.out.end()), disk) << cut;
    }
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
    for (const char* bad : {"", "x.mod", "x.mod -o", "x.mod --trace-rows --max-seconds 3",
                            "x.mod -o a.wav --max-ticks 3", "x.mod --trace-rows --trace-ticks",
                            "x.mod y.mod --trace-rows", "x.mod --bogus",
                            "x.mod --stats --max-seconds 3", "x.mod --stats --trace-rows"}) {
        CliRun run = render(bad);
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_EQ(run.err.rfind("usage: arblex-render", 0), 0u) << bad;
    }
    CliRun help = render("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: arblex-render", 0), 0u);
}

}  // namespace
}  // namespace arblex
