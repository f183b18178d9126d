// The temporary folder of a test process goes when the process ends, with
// everything in it, and only then.
#include "test_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace arblex {
namespace {

namespace fs = std::filesystem;

// Run by the first test in a process of its own: prints the folder it filled.
TEST(TestFolder, DISABLED_FillsItsFolder) {
    std::ofstream(tempPath("module.mod")) << "bytes";
    std::ofstream(makeTestFolder("session") / "log") << "line";
    std::printf("folder=%s\n", processTempFolder().c_str());
}

TEST(TestFolder, IsRemovedWhenTheProcessEnds) {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const std::string command = self.string() +
                                " --gtest_also_run_disabled_tests"
                                " --gtest_filter=TestFolder.DISABLED_FillsItsFolder";
    std::FILE* child = ::popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string folder;
    char line[4096];
    while (std::fgets(line, sizeof line, child) != nullptr) {
        const std::string text(line);
        if (text.rfind("folder=", 0) == 0) folder = text.substr(7, text.size() - 8);
    }
    EXPECT_EQ(::pclose(child), 0);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(fs::path(folder).parent_path(), fs::temp_directory_path());
    EXPECT_FALSE(fs::exists(folder)) << folder;
}

TEST(TestFolder, AForkedChildLeavesItToItsParent) {
    const fs::path folder = processTempFolder();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::ofstream(tempPath("from-child")) << "x";
        std::exit(0);  // runs the exit handlers, as a child that returns would
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(fs::exists(folder / "from-child"));
}

class ParameterisedTestFolder : public ::testing::TestWithParam<int> {};

// A parameterised test's name holds a slash; its folder is still one level deep.
TEST_P(ParameterisedTestFolder, IsOneFolderInTheProcessFolder) {
    const fs::path folder = makeTestFolder("case");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(folder.parent_path(), processTempFolder());
}

INSTANTIATE_TEST_SUITE_P(One, ParameterisedTestFolder, ::testing::Values(1));

}  // namespace
}  // namespace arblex
