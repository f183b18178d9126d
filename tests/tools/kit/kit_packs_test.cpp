// A kit-built program and its pack as the maker and the reader meet them: a
// copy run through `strip` says its pack is gone; a copy with a huge tail is
// refused in bounded memory; the log says which music plays; the largest
// module `check` takes plays in the built program as music.wav has it, and
// one a little larger is refused with both figures; `run` shows the folder's
// issue without writing anything.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "issue_folder.h"
#include "kit_fixture.h"
#include "kit_input.h"
#include "module_fixture.h"
#include "offline_render.h"
#include "pty_session.h"

namespace arblex::kit {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace test;

class KitPacks : public ::testing::Test {
  protected:
    void SetUp() override {
        work_ = makeTestFolder("packs");
        writeTemplate(work_ / "issue");
    }
    KitRun kit(const std::string& arguments) {
        return runShell(kitProgram() + " " + arguments, work_);
    }
    KitRun build(const std::string& out = "out") {
        return kit("build " + (work_ / "issue").string() + " -o " + (work_ / out).string() +
                   " --page " + pageFolder(work_).string());
    }
    // The built program with no terminal and no display: what it says before
    // choosing a host, its status, and its peak memory in KB.
    KitRun runAlone(const fs::path& program, long& peakKb, const std::string& environment = "") {
        const std::string command = "cd " + program.parent_path().string() + " && " + environment +
                                    " SDL_VIDEODRIVER=offscreen-none " + program.string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl("/bin/sh", "sh", "-c",
                    (command + " </dev/null >" + (work_ / "alone.out").string() + " 2>" +
                     (work_ / "alone.err").string())
                        .c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        struct rusage usage {};
        ::wait4(pid, &status, 0, &usage);
        peakKb = usage.ru_maxrss;
        KitRun run;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.err = readAll(work_ / "alone.err");
        return run;
    }
    fs::path work_;
};

TEST_F(KitPacks, AStrippedCopySaysItsPackIsGone) {
    ASSERT_EQ(build().status, 0);
    fs::copy_file(work_ / "out/arblex", work_ / "stripped");
    ASSERT_EQ(kit("--version && strip " + (work_ / "stripped").string()).status, 0);
    EXPECT_LT(fs::file_size(work_ / "stripped"), fs::file_size(work_ / "out/arblex"));
    long peak = 0;
    const KitRun run = runAlone(work_ / "stripped", peak);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "arblex: this copy was built to carry an issue and its pack is gone (was it "
              "stripped?)\n");
    // The generic program, stripped too, is still the built-in issue.
    fs::copy_file(std::string(ARBLEX_BINARY_DIR) + "/arblex", work_ / "generic");
    ASSERT_EQ(kit("--version && strip " + (work_ / "generic").string()).status, 0);
    EXPECT_EQ(runAlone(work_ / "generic", peak).err.find("pack is gone"), std::string::npos);
}

TEST_F(KitPacks, ACopyWithATwoGigabyteTailIsRefusedInBoundedMemory) {
    ASSERT_EQ(build().status, 0);
    fs::copy_file(work_ / "out/arblex", work_ / "tailed");
    fs::resize_file(work_ / "tailed", fs::file_size(work_ / "tailed") + (2ull << 30));
    long peak = 0;
    const KitRun run = runAlone(work_ / "tailed", peak);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("arblex: the issue cannot be shown: the program file has "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("bytes after its image, more than any issue's pack"), std::string::npos)
        << run.err;
    EXPECT_LT(peak, 300 * 1024) << "KB at the peak";
    // The kit refuses it as a generic program too, without reading it in.
    const KitRun again =
        kit("build " + (work_ / "issue").string() + " -o " + (work_ / "out2").string() +
            " --page " + pageFolder(work_).string() + " --program " + (work_ / "tailed").string());
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("at most 268,435,456 bytes are taken"), std::string::npos)
        << again.err;
}

TEST_F(KitPacks, TheLogSaysWhichMusicThePackPlays) {
    ASSERT_EQ(build().status, 0);
    long peak = 0;
    const std::string log = (work_ / "log").string();
    runAlone(work_ / "out/arblex", peak, "ARBLEX_LOG=" + log);
    EXPECT_NE(
        readAll(log).find("arblex: music: the issue's pack's module, " +
                          std::to_string(fs::file_size(work_ / "issue/music.mod")) + " bytes\n"),
        std::string::npos)
        << readAll(log);
    fs::remove(work_ / "issue/music.mod");
    ASSERT_EQ(build("silent").status, 0);
    fs::remove(log);
    runAlone(work_ / "silent/arblex", peak, "ARBLEX_LOG=" + log);
    EXPECT_NE(readAll(log).find("arblex: music: none, the issue's pack is silent\n"),
              std::string::npos)
        << readAll(log);
}

TEST_F(KitPacks, TheLargestModuleCheckTakesPlaysAsMusicWavHasIt) {
    const size_t stored = readIssueFolder(work_ / "issue").pack.cells.size();
    const uint32_t largest = leftBeside(stored) & ~31u;
    writeFile(work_ / "issue/music.mod", bytesOf(songNeeding(largest + 32)));
    const KitRun over = kit("check " + (work_ / "issue").string());
    EXPECT_EQ(over.status, 1);
    EXPECT_NE(over.err.find("music.mod:1:1: the module needs " + byteCount(largest + 32) +
                            "; this issue leaves " + byteCount(leftBeside(stored))),
              std::string::npos)
        << over.err;

    writeFile(work_ / "issue/music.mod", bytesOf(songNeeding(largest)));
    ASSERT_EQ(kit("check " + (work_ / "issue").string()).status, 0);
    ASSERT_EQ(build().status, 0);
    const fs::path alone = work_ / "alone";
    fs::create_directories(alone);
    fs::copy_file(work_ / "out/arblex", alone / "arblex");
    const std::string device = (work_ / "device.raw").string();
    {
        PtySession session((alone / "arblex").string(), alone.string(),
                           {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + device});
        ASSERT_TRUE(session.waitForText(4, "handle it?", 10s));
        session.send("y");
        // The second pattern's note, on the block at the top of memory, comes
        // two rows in, a quarter of a second: four seconds hold it.
        ASSERT_TRUE(session.waitFor(
            [&](const VtermScreen&) {
                const std::string heard = readAll(device);
                const size_t start = heard.find_first_not_of('\x80');
                return start != std::string::npos && heard.size() - start > 4 * 15909;
            },
            60s));
        session.send("\x1b");
        session.send("\x1b");
        session.waitExit(10s);
    }
    EXPECT_EQ(compareWithWav(device, work_ / "out/music.wav", 4), "");
}

TEST_F(KitPacks, RunShowsTheFoldersIssueWritingNothing) {
    const auto listing = [&] {
        std::string names;
        for (const auto& entry : fs::recursive_directory_iterator(work_ / "issue")) {
            names += entry.path().string() + " " +
                     std::to_string(entry.is_regular_file() ? entry.file_size() : 0) + "\n";
        }
        return names;
    };
    const std::string before = listing();
    {
        PtySession session(kitProgram(), work_.string(), {"SDL_AUDIODRIVER=dummy"}, 80, 25,
                           {"run", (work_ / "issue").string(), "--terminal"});
        ASSERT_TRUE(session.waitForText(4, "handle it?", 10s));
        EXPECT_EQ(session.screen().rowText(0),
                  "YOUR MAG for 01/94 (Vol 1, Issue 1) Released February 1st, 1994.");
        session.send("n");
        ASSERT_TRUE(session.waitFor(
            [](const VtermScreen& v) {
                return v.rowText(15).find("How we score the art") != std::string::npos;
            },
            10s));
        session.send("\x1b");
        EXPECT_EQ(session.waitExit(10s), 0);
    }
    EXPECT_EQ(listing(), before);
    // The folder's problems first, and nothing shown.
    writeFile(work_ / "issue/titles.txt", "one title\n");
    const KitRun broken = kit("run " + (work_ / "issue").string());
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find("titles.txt:1:1: found 1 titles"), std::string::npos) << broken.err;
    EXPECT_NE(broken.err.find("the issue cannot be shown until they are mended"),
              std::string::npos);
}

}  // namespace
}  // namespace arblex::kit
