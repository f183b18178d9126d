// Runs a shell command line for tests of the tools' command lines, capturing
// its standard output, standard error and exit status.
#pragma once
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "test_folder.h"

namespace arblex {

struct CommandRun {
    int status = -1;  // the exit status, or -1 when a signal ended it
    std::string out;
    std::string err;
};

inline CommandRun runCommand(const std::string& commandLine) {
    const std::string errPath = tempPath("command.err");
    CommandRun run;
    std::FILE* pipe = popen((commandLine + " 2>" + errPath).c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer;
    size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errPath);
    run.err.assign(std::istreambuf_iterator<char>(err), {});
    return run;
}

// A tool of the build, by its name.
inline std::string builtTool(const std::string& name) {
    return std::string(ARBLEX_BINARY_DIR) + "/" + name;
}

}  // namespace arblex
