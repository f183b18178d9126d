// Every program's command line, used carelessly or with hostile intent: an
// option it does not know is named, an echoed argument reaches the terminal
// without its control bytes and cut at 200 bytes with its length, and
// --version or --help that cannot be written fails instead of exiting 0.
#include <gtest/gtest.h>

#include <string>

#include "command_run.h"

namespace arblex {
namespace {

struct Program {
    const char* name;
    const char* path;  // in the build folder
};

const Program programs[] = {
    {"arblex", "arblex"},
    {"arblex-door", "arblex-door"},
    {"arblex-content", "arblex-content"},
    {"arblex-render", "arblex-render"},
    {"arblex-modc", "tools/modc/arblex-modc"},
    {"arblex-kit", "arblex-kit"},
};

struct Case {
    const char* name;
    std::string arguments;  // as the shell reads them
    int status;
    std::string err;  // what standard error holds, after "PROGRAM: "
};

// A 100,000-byte option, and one holding a terminal's title and clear sequences.
const std::string longOption = "\"--$(head -c 99998 /dev/zero | tr '\\0' a)\"";
const std::string hostileOption = "\"$(printf '%s\\033]0;PWNED\\007\\033[2J' --)\"";

const Case cases[] = {
    {"an unknown long option", "--bogus", 2, "unknown option --bogus\n"},
    {"an unknown short option", "-Z", 2, "unknown option -Z\n"},
    {"the end of options, which none takes", "--", 2, "unknown option --\n"},
    {"a 100,000-byte option", longOption, 2,
     "unknown option --" + std::string(198, 'a') + " ... (100000 bytes)\n"},
    {"escape sequences", hostileOption, 2, "unknown option --\\x1B]0;PWNED\\x07\\x1B[2J\n"},
    {"--version with standard output closed", "--version >&-", 1,
     "cannot write standard output: Bad file descriptor\n"},
    {"--help on a full disk", "--help >/dev/full", 1,
     "cannot write standard output: No space left on device\n"},
};

TEST(Arguments, EveryProgramNamesWhatItDidNotTakeAndFailsWhatItCouldNotWrite) {
    for (const Program& program : programs) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(program.name) + ": " + c.name);
            const CommandRun run = runCommand(builtTool(program.path) + " " + c.arguments);
            EXPECT_EQ(run.status, c.status) << run.err;
            const std::string first = run.err.substr(0, run.err.find('\n') + 1);
            EXPECT_EQ(first, std::string(program.name) + ": " + c.err);
            EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
            if (c.status == 2) {
                EXPECT_NE(run.err.find("usage: " + std::string(program.name)), std::string::npos);
            }
            EXPECT_LT(run.err.size(), 4000u);
        }
    }
}

TEST(Arguments, EveryProgramSaysItsVersionAndItsUsage) {
    for (const Program& program : programs) {
        SCOPED_TRACE(program.name);
        const CommandRun version = runCommand(builtTool(program.path) + " --version");
        EXPECT_EQ(version.status, 0) << version.err;
        EXPECT_EQ(version.out.rfind(std::string(program.name) + " 1.", 0), 0u) << version.out;
        const CommandRun help = runCommand(builtTool(program.path) + " --help");
        EXPECT_EQ(help.status, 0) << help.err;
        EXPECT_NE(help.out.find(program.name), std::string::npos) << help.out;
        EXPECT_EQ(help.err, "");
    }
}

}  // namespace
}  // namespace arblex
