// arblex-kit as a maker uses it: new, then build, then the built program in a
// pseudo-terminal through a real terminal emulator; and the built program
// refusing a damaged pack before it draws anything.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "pty_session.h"
#include "test_folder.h"

namespace arblex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kit = std::string(ARBLEX_BINARY_DIR) + "/arblex-kit";
const std::string genericProgram = std::string(ARBLEX_BINARY_DIR) + "/arblex";
// SDL's dummy driver lets the program run on a machine without a sound device.
const std::vector<std::string> quietAudio = {"SDL_AUDIODRIVER=dummy"};
const std::string pageDown = "\x1b[6~";

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Overwrites the file and makes it executable, which the damaged copies of the program need. The
// stream is closed before chmod, and Linux will not start a program that is still open for
// writing.
void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ::chmod(path.c_str(), 0755);
}

// Returns the exit code, or -1 if the command did not end normally, a value no exit code can have.
// The command reaches the shell unquoted, so paths in it must not contain spaces.
int run(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The page built in build-web when there is one, else a stand-in: the
// program's tests need only that the page's files are there to copy.
fs::path pageFolder(const fs::path& work) {
    if (fs::is_regular_file(fs::path(ARBLEX_KIT_BUILD_PAGE_DIR) / "arblex.js")) {
        return ARBLEX_KIT_BUILD_PAGE_DIR;
    }
    const fs::path page = work / "page";
    fs::create_directories(page);
    writeAll(page / "index.html",
             "<title>x</title><p id=\"credit\">font</p><script src=\"arblex.js\"></script>");
    writeAll(page / "arblex.js", "");
    writeAll(page / "arblex-page.js", "");
    return page;
}

// Gives each test a working folder with an issue freshly made by `new`. If that fails, the
// assertion in SetUp keeps the test body from running.
class Kit : public ::testing::Test {
  protected:
    void SetUp() override {
        work_ = makeTestFolder("kit");
        // `new` must create the folder itself, so the path may not exist beforehand.
        fs::remove_all(work_ / "issue");
        ASSERT_EQ(run(kit + " new " + (work_ / "issue").string()), 0);
    }
    void TearDown() override { fs::remove_all(work_); }

    // Returns the kit's exit code: the tests expect 0 for a finished build and 1 for a refused
    // folder. Several builds can share work_ if their `out` names differ.
    int build(const std::string& out) {
        return run(kit + " build " + (work_ / "issue").string() + " -o " + (work_ / out).string() +
                   " --page " + pageFolder(work_).string());
    }

    // The built program copied alone into a folder of its own.
    fs::path aloneCopy(const std::string& out) {
        // Away from the build's other output, the program can run only if it carries the issue
        // inside itself. Call this once per `out`, since copy_file throws if the target exists.
        const fs::path alone = work_ / ("alone-" + out);
        fs::create_directories(alone);
        fs::copy_file(work_ / out / "arblex", alone / "arblex");
        return alone;
    }

    fs::path work_;
};

// Past the question (no music) and the menu's fade, into article 0.
void openFirstArticle(PtySession& session) {
    ASSERT_TRUE(session.waitForText(4, "handle it?", 10s));
    session.send("n");
    ASSERT_TRUE(session.waitFor(
        [](const VtermScreen& v) { return v.cell(15, 25).foreground == 0xFFFFFF; }, 10s));
    session.send("\r");
}

// Counts full blocks in the meter on row 1. Columns 57 to 76 are 20 cells, hence the maximum of
// 20. Rows and columns of the screen count from 0.
int meterCells(const VtermScreen& v) {
    int filled = 0;
    for (int c = 57; c <= 76; ++c) filled += v.cell(1, c).character == U'\u2588' ? 1 : 0;
    return filled;
}

TEST_F(Kit, TheTemplateBuildsIntoAnIssueThatRunsAlone) {
    ASSERT_EQ(build("out"), 0);
    for (const char* file :
         {"arblex", "web/index.html", "web/issue-pack.js", "web/arblex.js", "pictures/00.png",
          "pictures/12.png", "pictures/menu.png", "pictures/exit.png", "music.wav", "README.txt"}) {
        EXPECT_TRUE(fs::is_regular_file(work_ / "out" / file)) << file;
    }
    EXPECT_NE(readAll(work_ / "out/README.txt").find("Art and words by your group"),
              std::string::npos);

    const fs::path alone = aloneCopy("out");
    PtySession session((alone / "arblex").string(), alone.string(), quietAudio);
    ASSERT_TRUE(session.waitForText(4, "do you think your system can handle it?", 10s));
    // A reference, not a copy: later reads through `s` show the screen as it is after the latest
    // wait.
    const VtermScreen& s = session.screen();
    EXPECT_EQ(s.rowText(0), "YOUR MAG for 01/94 (Vol 1, Issue 1) Released February 1st, 1994.");
    EXPECT_EQ(s.rowText(1), "Put together with the ARBLEX kit");
    EXPECT_EQ(s.rowText(2), "");
    EXPECT_EQ(s.rowText(3), "This issue only has Soundblaster and Pro sound,");
    // Answers the sound question so that the menu can follow.
    session.send("n");
    // Waits for the text and also for white at column 25, so that Enter is not sent while the row
    // is still in another colour. Enter then opens the article named on this row.
    ASSERT_TRUE(session.waitFor(
        [](const VtermScreen& v) {
            return v.rowText(15).find("How we score the art") != std::string::npos &&
                   v.cell(15, 25).foreground == 0xFFFFFF;
        },
        10s));
    EXPECT_NE(s.rowText(16).find("About this issue"), std::string::npos);
    EXPECT_NE(s.rowText(18).find("Placeholder Pack #2 - 01/05"), std::string::npos);
    session.send("\r");
    ASSERT_TRUE(session.waitForText(1, "How we score the art", 5s));
    // The article's first rows under the header: its banner, then its first line.
    ASSERT_TRUE(
        session.waitForText(10, "This is article 00, the placeholder in articles/00.ans.", 5s));
    EXPECT_NE(s.rowText(5).find("HOW WE SCORE"), std::string::npos);
    session.send("\x1b");
    ASSERT_TRUE(session.waitForText(16, "About this issue", 5s));
    // The first Escape went from the article back to the menu; this one leaves the program, which
    // prints its closing screen and exits with 0.
    session.send("\x1b");
    EXPECT_EQ(session.waitExit(10s), 0);
    EXPECT_NE(s.rowText(4).find("Thank you for reading this issue!"), std::string::npos);
}

// The template's article 0 has 40 rows (6400 bytes), not the default's 75.
TEST_F(Kit, TheMeterAndPagingFollowTheArticlesOwnSize) {
    ASSERT_EQ(build("out"), 0);
    const fs::path alone = aloneCopy("out");
    PtySession session((alone / "arblex").string(), alone.string(), quietAudio);
    ASSERT_NO_FATAL_FAILURE(openFirstArticle(session));
    const VtermScreen& s = session.screen();
    // meter = 20 (offset + 4000) / 6400, at most 20; the window shows 22 rows
    // from offset / 160 on, so rows seen at the top come up by the rows scrolled.
    ASSERT_TRUE(session.waitFor([](const VtermScreen& v) { return meterCells(v) == 12; }, 5s));
    std::vector<std::string> top;
    for (int row = 3; row < 25; ++row) top.push_back(s.rowText(row));
    auto articleRow = [&](int row) { return top[static_cast<size_t>(row)]; };
    session.send(pageDown);  // 0 + 5120 < 6400: down ten rows, to 1600
    ASSERT_TRUE(session.waitFor([](const VtermScreen& v) { return meterCells(v) == 17; }, 5s));
    EXPECT_EQ(s.rowText(3), articleRow(10));
    session.send(pageDown);  // 1600 + 5120 >= 6400: to the last position, 6400 - 3520 = 18 rows
    ASSERT_TRUE(session.waitFor([](const VtermScreen& v) { return meterCells(v) == 20; }, 5s));
    ASSERT_TRUE(session.waitForText(24, "end of article 00", 5s));
    EXPECT_EQ(s.rowText(3), articleRow(18));
    session.send(pageDown);  // stays
    session.send("\x1b[A");  // one row up, to 17 rows
    ASSERT_TRUE(
        session.waitFor([&](const VtermScreen& v) { return v.rowText(3) == articleRow(17); }, 5s));
    EXPECT_EQ(s.rowText(24).find("end of article"), std::string::npos);
    EXPECT_EQ(meterCells(s), 20);
    session.send("\x1b");
    ASSERT_TRUE(session.waitForText(15, "How we score the art", 5s));
    session.send("\x1b");
    EXPECT_EQ(session.waitExit(10s), 0);
}

// A piece of 400 rows (one whole storage block) with LF line ends and iCE
// colours: its bright background shows, and paging runs to its last row.
TEST_F(Kit, AFourHundredRowArticlePagesToItsLastRow) {
    std::string piece = "\x1b[?33h\x1b[1;5;44m iCE \x1b[0m line 1\n";
    for (int row = 2; row <= 400; ++row) piece += "line " + std::to_string(row) + "\n";
    writeAll(work_ / "issue/articles/00.ans", piece);
    ASSERT_EQ(build("out"), 0);
    EXPECT_NE(readAll(work_ / "out/README.txt").find("iCE colours"), std::string::npos);
    const fs::path alone = aloneCopy("out");
    PtySession session((alone / "arblex").string(), alone.string(), quietAudio);
    ASSERT_NO_FATAL_FAILURE(openFirstArticle(session));
    const VtermScreen& s = session.screen();
    // meter = 20 (offset + 4000) / 64000: 1 cell at the top, 20 at the last position.
    ASSERT_TRUE(session.waitFor([](const VtermScreen& v) { return meterCells(v) == 1; }, 5s));
    ASSERT_TRUE(session.waitForText(3, "iCE  line 1", 5s));
    EXPECT_EQ(s.cell(3, 1).background, 0x5555FFu);  // bright blue: attribute 9Fh
    EXPECT_EQ(s.cell(3, 1).foreground, 0xFFFFFFu);
    // Each page down ten rows on, past 32,767 bytes too (the 21st is at 33,600).
    for (int page = 1; page <= 37; ++page) {
        session.send(pageDown);
        ASSERT_TRUE(session.waitFor(
            [&](const VtermScreen& v) {
                return v.rowText(3) == "line " + std::to_string(page * 10 + 1);
            },
            5s))
            << "page " << page << ": " << s.rowText(3);
        if (page == 21) {
            EXPECT_EQ(meterCells(s), 11);  // 20 x 37,600 / 64,000
        }
    }
    session.send(pageDown);  // 59,200 + 5120 is past the end: the last position, 64000 - 3520
    ASSERT_TRUE(session.waitForText(24, "line 400", 5s));
    EXPECT_EQ(s.rowText(3), "line 379");
    EXPECT_EQ(meterCells(s), 20);
    session.send("\x1b");
    ASSERT_TRUE(session.waitForText(15, "How we score the art", 5s));
    session.send("\x1b");
    EXPECT_EQ(session.waitExit(10s), 0);
}

// The builds share their input but not their output folder, so a time or an output path written
// into a file would show as a difference.
TEST_F(Kit, ASecondBuildWritesTheSameBytes) {
    ASSERT_EQ(build("first"), 0);
    ASSERT_EQ(build("second"), 0);
    auto filesIn = [](const fs::path& dir) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            // Relative paths make the two lists comparable, and sorting is needed because the
            // iterator's order is unspecified.
            if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), dir));
        }
        std::sort(files.begin(), files.end());
        return files;
    };
    const std::vector<fs::path> files = filesIn(work_ / "first");
    EXPECT_EQ(files, filesIn(work_ / "second"));
    // Two empty folders would also be equal, so the count guards against a comparison of nothing.
    EXPECT_GE(files.size(), 21u);  // the program, the page, 15 pictures, the WAV and the README
    for (const fs::path& file : files) {
        EXPECT_EQ(readAll(work_ / "first" / file), readAll(work_ / "second" / file)) << file;
    }
}

TEST_F(Kit, AFolderWithoutMusicIsASilentIssue) {
    fs::remove(work_ / "issue/music.mod");
    ASSERT_EQ(build("out"), 0);
    EXPECT_FALSE(fs::exists(work_ / "out/music.wav"));
    EXPECT_NE(readAll(work_ / "out/README.txt").find("This issue has no music"), std::string::npos);
}

// alt.txt's lines reach the page as words a script can hold, whatever they
// say; without the file the page says "art" for every picture.
TEST_F(Kit, TheArtDescriptionsReachThePage) {
    ASSERT_EQ(build("plain"), 0);
    EXPECT_EQ(readAll(work_ / "plain/web/issue-pack.js").find("arblexIssueAlt"), std::string::npos);
    writeAll(work_ / "issue/alt.txt", "a \"red\" kite \\ in blocks\r\n\n</script>\x1b[2J done\n");
    ASSERT_EQ(build("out"), 0);
    EXPECT_NE(readAll(work_ / "out/web/issue-pack.js")
                  .find("globalThis.arblexIssueAlt = [\"a \\\"red\\\" kite \\\\ in blocks\", \"\", "
                        "\"\\x3c/script>[2J done\"];"),
              std::string::npos)
        << readAll(work_ / "out/web/issue-pack.js").substr(0, 200);
}

// The titles fault must be found before the program is written, so no arblex is left behind.
TEST_F(Kit, ABrokenFolderBuildsNothing) {
    writeAll(work_ / "issue/titles.txt", "only one title\n");
    EXPECT_EQ(build("out"), 1);
    EXPECT_FALSE(fs::exists(work_ / "out/arblex"));
}

// The pack begins where the generic program's image ends.
TEST_F(Kit, ADamagedPackIsRefusedBeforeAnythingIsDrawn) {
    ASSERT_EQ(build("out"), 0);
    const std::string built = readAll(work_ / "out/arblex");
    const size_t packAt = readAll(genericProgram).size();
    ASSERT_EQ(built.compare(packAt, 8, "ARBLEXPK"), 0);
    struct Damage {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    std::string wrongSize = built, newer = built;
    wrongSize[packAt + 12] ^= 0x10;
    newer[packAt + 8] = 3;
    const Damage damages[] = {
        {"truncated", built.substr(0, built.size() - 1000), "truncated"},
        {"cut inside its header", built.substr(0, packAt + 6), "truncated"},
        {"a wrong size field", wrongSize, "size field"},
        {"a newer version", newer, "version 3"},
    };
    for (const Damage& damage : damages) {
        const fs::path dir = work_ / "damaged";
        fs::create_directories(dir);
        writeAll(dir / "arblex", damage.bytes);
        PtySession session((dir / "arblex").string(), dir.string(), quietAudio);
        EXPECT_EQ(session.waitExit(10s), 1) << damage.name;
        const std::string& output = session.output();
        EXPECT_NE(output.find("arblex: the issue cannot be shown: "), std::string::npos)
            << damage.name << ": " << output;
        EXPECT_NE(output.find(damage.reason), std::string::npos) << damage.name << ": " << output;
        EXPECT_EQ(output.find('\x1b'), std::string::npos) << damage.name << ": something was drawn";
    }
}

}  // namespace
}  // namespace arblex
