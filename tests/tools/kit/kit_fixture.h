// What the kit's tests share: a maker's folder made from the template, files
// written and read whole, and the kit run as a maker runs it.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "template_files.h"
#include "test_folder.h"

namespace arblex::kit::test {

namespace fs = std::filesystem;

inline void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The template issue, as `arblex-kit new` writes it, in `dir`.
inline void writeTemplate(const fs::path& dir) {
    for (size_t i = 0; i < templateFileCount; ++i) {
        fs::create_directories((dir / templateFiles[i].name).parent_path());
        std::ofstream(dir / templateFiles[i].name, std::ios::binary)
            .write(reinterpret_cast<const char*>(templateFiles[i].bytes),
                   static_cast<std::streamsize>(templateFiles[i].size));
    }
}

inline fs::path templateFolder(const std::string& name) {
    const fs::path dir = makeTestFolder(name);
    writeTemplate(dir);
    return dir;
}

struct KitRun {
    int status = -1;  // the exit status; 128 + N for signal N
    std::string out, err;
};

// `command` through the shell, its standard output and error kept apart.
inline KitRun runShell(const std::string& command, const fs::path& work) {
    const fs::path out = work / "run.out", err = work / "run.err";
    const int status = std::system(
        ("(" + command + ") >" + out.string() + " 2>" + err.string() + " </dev/null").c_str());
    KitRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = readAll(out);
    run.err = readAll(err);
    return run;
}

inline const std::string& kitProgram() {
    static const std::string kit = std::string(ARBLEX_BINARY_DIR) + "/arblex-kit";
    return kit;
}

// The page built in build-web when there is one, else a stand-in with the
// page's parts the kit copies.
inline fs::path pageFolder(const fs::path& work) {
    if (fs::is_regular_file(fs::path(ARBLEX_KIT_BUILD_PAGE_DIR) / "arblex.js")) {
        return ARBLEX_KIT_BUILD_PAGE_DIR;
    }
    const fs::path page = work / "page";
    fs::create_directories(page);
    writeFile(
        page / "index.html",
        "<title>x</title></head><p id=\"credit\">font</p><script src=\"arblex.js\"></script>");
    writeFile(page / "arblex.js", "");
    return page;
}

}  // namespace arblex::kit::test
