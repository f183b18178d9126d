// arblex-modc's command line: help, refusals with their reasons, and sources
// that are no song text.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "command_run.h"

namespace arblex {
namespace {

const std::string songSources = std::string(ARBLEX_MUSIC_DIR) + "/arblex-samples.txt " +
                                std::string(ARBLEX_MUSIC_DIR) + "/arblex-song.txt";

// The arguments are one string, with spaces between them as on a command line.
CommandRun modc(const std::string& arguments) {
    return runCommand(std::string(ARBLEX_MODC) + " " + arguments);
}

TEST(ModcCli, HelpPrintsTheUsageAndSucceeds) {
    // The last form shows that help is given even after another option and with no source named.
    for (const char* help : {"--help", "-h", "-o x.mus --help"}) {
        const CommandRun run = modc(help);
        EXPECT_EQ(run.status, 0) << help;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the text begins with the usage line.
        EXPECT_EQ(run.out.rfind("usage: arblex-modc", 0), 0u) << help;
        EXPECT_TRUE(run.err.empty()) << run.err;
    }
}

TEST(ModcCli, BadArgumentsAreRefusedWithTheirReason) {
    const std::string out = tempPath("refused.mus");
    struct Case {
        std::string arguments;
        std::string reason;
    };
    // Bad arguments end with status 2, while unusable sources end with 1. A negative pattern
    // number counts as no number. The reason for pattern 99 stops before the highest number, so
    // the song can gain patterns without changing this test, as long as it has fewer than 100.
    const Case cases[] = {
        {songSources + " -o", "-o needs an output file"},
        {songSources, "no output file (-o)"},
        {"-o " + out, "no source file"},
        {"-o " + out + " --clipboard x " + songSources, "--clipboard needs a pattern number"},
        {"-o " + out + " --clipboard -1 " + songSources, "--clipboard needs a pattern number"},
        {"-o " + out + " --clipboard", "--clipboard needs a pattern number"},
        {"-o " + out + " --clipboard 99 " + songSources,
         "--clipboard 99: the song has patterns 0.."},
        {"-o " + out + " --bogus " + songSources, "unknown option --bogus"},
    };
    for (const Case& c : cases) {
        const CommandRun run = modc(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_EQ(run.err.rfind("arblex-modc: " + c.reason, 0), 0u) << c.arguments << "\n"
                                                                    << run.err;
        EXPECT_TRUE(run.out.empty()) << c.arguments;
    }
}

TEST(ModcCli, SourcesThatAreNoSongTextAreRefusedByName) {
    const std::string junk = tempPath("junk.txt");
    // The first line is a valid statement, so the refusal comes from the second, whose bytes the
    // message has to quote.
    std::ofstream(junk, std::ios::binary) << "title x\n\x1b[2J\xff\xfe order 0\n";
    struct Case {
        std::string source;
        std::string reason;
    };
    // /dev/zero never ends, so this case finishes only if the tool stops reading once past its
    // limit.
    const Case cases[] = {
        {processTempFolder().string(), "is a folder, not a source file"},
        {"/dev/zero", "larger than 4 MB; a source is at most 4 MB"},
        {tempPath("missing.txt"), "cannot read: No such file or directory"},
    };
    for (const Case& c : cases) {
        const CommandRun run = modc("-o " + tempPath("no.mus") + " " + c.source);
        EXPECT_EQ(run.status, 1) << c.source;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.source << "\n" << run.err;
    }
    const CommandRun run = modc("-o " + tempPath("junk.mus") + " " + junk);
    EXPECT_EQ(run.status, 1);
    // An escape byte copied into the message would act on the terminal. It must appear as the four
    // characters \x1B, while the printable [2J stays as it is.
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << "raw escape echoed";
    EXPECT_NE(run.err.find("\\x1B[2J\\xFF\\xFE"), std::string::npos) << run.err;
}

// Different output for patterns 0 and 1 shows that the number is obeyed. This relies on the song's
// first two patterns being different.
TEST(ModcCli, ClipboardPrintsTheAskedPattern) {
    const CommandRun first = modc("-o " + tempPath("a.mus") + " --clipboard 0 " + songSources);
    const CommandRun second = modc("-o " + tempPath("b.mus") + " --clipboard 1 " + songSources);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_FALSE(first.out.empty());
    EXPECT_NE(first.out, second.out);
}

}  // namespace
}  // namespace arblex
