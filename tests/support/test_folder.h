// Temporary files for tests. Each test process has one folder of its own under
// the temporary folder, removed with all it holds when the process ends, so
// parallel runs and the sanitizer builds never share a file and none is left.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace arblex {

// The folder of this process, made on first use.
inline const std::filesystem::path& processTempFolder() {
    struct Folder {
        pid_t owner = ::getpid();  // a forked child leaves the folder to its parent
        std::filesystem::path path;
        Folder() {
            std::string name =
                (std::filesystem::temp_directory_path() / "arblex-test-XXXXXX").string();
            if (::mkdtemp(name.data()) == nullptr)
                throw std::system_error(errno, std::generic_category(), "mkdtemp " + name);
            path = name;
        }
        ~Folder() {
            std::error_code ignored;
            if (::getpid() == owner) std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

// A file name in the folder of this process.
inline std::string tempPath(const std::string& name) {
    return (processTempFolder() / name).string();
}

// A folder of its own for the running test, in the folder of this process.
inline std::filesystem::path makeTestFolder(const std::string& prefix) {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : test) {
        if (c == '/') c = '-';  // a parameterised test's name is Name/Case
    }
    const std::filesystem::path folder = processTempFolder() / (prefix + "-" + test);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace arblex
