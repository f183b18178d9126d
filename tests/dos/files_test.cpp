#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "dos/faults.h"
#include "dos/files.h"
#include "dos/machine.h"

namespace arblex {
namespace {

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetMachine();
        path_ =
            std::filesystem::temp_directory_path() / ("arblex-files-" + std::to_string(::getpid()));
        std::ofstream(path_, std::ios::binary) << "0123456789";
    }
    void TearDown() override {
        resetMachine();
        std::filesystem::remove(path_);
    }
    std::filesystem::path path_;
};

TEST_F(FilesTest, ReadsFromASeekPositionAndStopsQuietlyAtTheEnd) {
    uint16_t handle = 0;
    ASSERT_TRUE(openFile(path_.c_str(), handle));
    ASSERT_TRUE(seekFile(handle, 7));
    char buffer[8] = "xxxxxxx";
    EXPECT_TRUE(readFile(handle, buffer, 6));  // only 3 bytes remain
    EXPECT_EQ(std::string(buffer, 6), "789xxx");
    EXPECT_TRUE(readFile(handle, buffer, 4));  // at the end: no bytes, no failure
    EXPECT_TRUE(closeFile(handle));
    EXPECT_FALSE(closeFile(handle));
}

TEST_F(FilesTest, FailuresAreFlags) {
    uint16_t handle = 0;
    EXPECT_FALSE(openFile("/nonexistent/arblex.mus", handle));
    EXPECT_FALSE(readFile(99, nullptr, 1));
    EXPECT_FALSE(seekFile(99, 0));
    ASSERT_TRUE(openFile(path_.c_str(), handle));
    char buffer[1];
    EXPECT_FALSE(readFile(handle, buffer, 65535));  // above the DOS limit
    refuseCall(Service::read, 1);
    EXPECT_FALSE(readFile(handle, buffer, 1));
    EXPECT_TRUE(readFile(handle, buffer, 1));
    EXPECT_TRUE(closeFile(handle));
}

// A FIFO would block the open until a writer came; a directory or a device
// is no file either. None of them is opened, and none of them hangs.
TEST_F(FilesTest, OnlyRegularFilesOpen) {
    const std::filesystem::path fifo = path_.string() + ".fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& name :
         {fifo, std::filesystem::temp_directory_path(), std::filesystem::path("/dev/null")}) {
        uint16_t handle = 0;
        EXPECT_FALSE(openFile(name.c_str(), handle)) << name;
    }
    std::filesystem::remove(fifo);
}

}  // namespace
}  // namespace arblex
