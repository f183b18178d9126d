// The tools on a full disk: each says so and exits 1, never a quiet success.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "music/module/module_builder.h"

namespace arblex {
namespace {

using test::ModuleBuilder;

struct FullDiskCase {
    const char* name;
    std::string arguments;  // after the tool's path; MODULE stands for a small module
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FullDiskCase. It makes test output show the case's name instead of a dump of the struct's bytes.
void PrintTo(const FullDiskCase& entry, std::ostream* os) {
    *os << entry.name;
}

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, ReportsTheErrorAndExitsOne) {
    ModuleBuilder song;
    song.cell(0, 0, 0, {1, 428, 0, 0});
    song.samples[0] = {64, 0, 64, 0, 32, std::vector<uint8_t>(128, 0x40)};
    std::string arguments = GetParam().arguments;
    // Cases without MODULE in their arguments skip this, and no module is written for them.
    if (size_t at = arguments.find("MODULE"); at != std::string::npos)
        arguments.replace(at, 6, song.write("full-disk.mod"));
    const std::string errPath = ModuleBuilder::tempPath("full-disk.err");
    // std::system hands this to a shell, which is what makes the redirections in `arguments` work.
    // Standard error goes to a file of its own, so the message can be read even when standard
    // output is the full device.
    const std::string command = std::string(ARBLEX_BINARY_DIR) + "/" + arguments + " 2>" + errPath;
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream err(errPath);
    const std::string message(std::istreambuf_iterator<char>(err), {});
    EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
}

// Writes to /dev/full fail with ENOSPC. Some cases have the tool open the device itself, others
// inherit it as standard output. Buffered output may meet the error only at a flush or close, so
// short output is worth testing too.
INSTANTIATE_TEST_SUITE_P(
    Tools, FullDisk,
    ::testing::Values(
        FullDiskCase{"contentList", "arblex-content list >/dev/full"},
        FullDiskCase{"contentShow", "arblex-content show menu >/dev/full"},
        FullDiskCase{"contentAns", "arblex-content ans 0 >/dev/full"},
        FullDiskCase{"contentPngToAFile", "arblex-content png 0 -o /dev/full"},
        FullDiskCase{"contentPngToStandardOutput", "arblex-content png menu -o - >/dev/full"},
        FullDiskCase{"renderToAFile", "arblex-render MODULE -o /dev/full"},
        FullDiskCase{"renderToStandardOutput", "arblex-render MODULE -o - >/dev/full"},
        FullDiskCase{"renderATrace", "arblex-render MODULE --trace-ticks >/dev/full"}),
    [](const auto& entry) { return std::string(entry.param.name); });

}  // namespace
}  // namespace arblex
