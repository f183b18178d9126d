// A test of the real program in a folder of its own, whose ARBLEX_LOG the
// test reads back: what the program said of the terminal it met.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "test_folder.h"

namespace arblex {

// How often what occurs in the program's output: questions asked, images sent.
inline int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; ++at) ++n;
    return n;
}

class LoggedProgramTest : public ::testing::Test {
  protected:
    explicit LoggedProgramTest(std::string folderPrefix) : prefix_(std::move(folderPrefix)) {}
    void SetUp() override { directory_ = makeTestFolder(prefix_); }
    void TearDown() override { std::filesystem::remove_all(directory_); }
    // The program's environment: no sound device, and the log in the folder.
    std::vector<std::string> environment(std::vector<std::string> extra = {}) {
        extra.push_back("SDL_AUDIODRIVER=dummy");
        extra.push_back("ARBLEX_LOG=" + (directory_ / "log").string());
        return extra;
    }
    std::string log() const {
        std::ifstream in(directory_ / "log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path directory_;

  private:
    std::string prefix_;
};

}  // namespace arblex
