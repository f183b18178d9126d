/*
 * Runs the font generator as a separate program and checks its exit status, what it wrote to
 * standard error and whether it left a table behind. Only a run that succeeds may leave one.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "test_folder.h"

namespace {

struct GeneratorRun {
    int status;
    std::string err;
    bool wroteTable;
};

GeneratorRun generate(const std::string& font) {
    std::string table = arblex::tempPath("font_table.cpp");
    std::string err = arblex::tempPath("fontgen.err");
    // A table left at this path by an earlier run would otherwise count as this run's.
    std::filesystem::remove(table);
    int status = std::system(
        (std::string(ARBLEX_FONTGEN) + " '" + font + "' " + table + " 2>" + err).c_str());
    std::ifstream in(err);
    // system returns a wait status, not the exit code. -1 stands for a shell that did not exit
    // normally and matches no expected status.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            {std::istreambuf_iterator<char>(in), {}},
            std::filesystem::exists(table)};
}

TEST(FontGenerator, WritesATableOnlyForAWhole9x16Font) {
    std::string vga9 = ARBLEX_VGA_FONT_FILE;
    if (!std::filesystem::exists(vga9)) GTEST_SKIP() << "no " << vga9 << " (fonts-pc)";
    // The narrow variant is looked for beside the 9x16 font.
    std::string vga8 = std::filesystem::path(vga9).parent_path() / "Px_IBM_VGA8.ttf";
    struct Case {
        const char* name;
        std::string font;
        int status;
        const char* says;
    } cases[] = {
        {"the 9x16 VGA font", vga9, 0, ""},
        {"the 8x16 variant is one dot narrow", vga8, 1, "not 9 dots wide"},
        {"no font file", "/no/such/font.ttf", 1, "fonts-pc"},
        {"not a font", ARBLEX_FONTGEN, 1, "cannot open"},
    };
    for (const Case& c : cases) {
        GeneratorRun run = generate(c.font);
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        EXPECT_EQ(run.wroteTable, c.status == 0) << c.name;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
    }
}

}  // namespace
