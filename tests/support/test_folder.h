// A folder of its own for each test, named by the process and the test, so
// that parallel runs and the sanitizer builds never share one.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace arblex {

// Makes the folder (prefix-PID-TEST under the temporary folder) and returns it.
inline std::filesystem::path makeTestFolder(const std::string& prefix) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        (prefix + "-" + std::to_string(::getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace arblex
