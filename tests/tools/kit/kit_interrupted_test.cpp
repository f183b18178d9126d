// A build that cannot finish leaves OUT as it was and no temporary folder: on
// a small filesystem that fills at several points of the build, and when
// SIGINT or SIGTERM comes while each of its files is being written.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <map>
#include <thread>

#include "kit_fixture.h"

// Runs the kit as a separate process, cuts its build short, and compares OUT with a snapshot of
// file names and bytes taken beforehand. The full-disk tests put all their steps into one shell
// script, because the small filesystem exists only while that script runs; what the assertions
// need is copied to the real disk or printed first. The signal tests share a fixture that builds
// OUT once, takes the snapshot and then edits the issue, so a build that did get through would
// show. They find their moment by polling the work folder for the build's temporary folder, and go
// on from the child's wait status.
extern char** environ;

namespace arblex::kit {
namespace {

namespace fs = std::filesystem;
using namespace test;

// Every file under `dir` with its bytes, symlinks as where they lead.
std::map<std::string, std::string> contents(const fs::path& dir) {
    // Keys are paths relative to `dir`, so copies of OUT in different places compare equal with
    // ==. Folders, permissions and times are not recorded.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(entry.path(), dir).string();
        // Asked before is_regular_file(), which follows links: the other way round, a link to a
        // file would be recorded as the bytes of its target.
        if (entry.is_symlink()) {
            files[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            files[name] = readAll(entry.path());
        }
    }
    return files;
}

// Looks at the direct entries of `dir` only, since the build's temporary folder stands beside OUT.
// Gives bare names, which a caller joins to `dir` again.
std::vector<std::string> temporaryFolders(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".kit-") != std::string::npos) found.push_back(name);
    }
    return found;
}

// Adds up file lengths, not the blocks or pages they take, so a filesystem sized from the sum
// needs some slack on top.
uint64_t bytesUnder(const fs::path& dir) {
    uint64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) total += entry.file_size();
    }
    return total;
}

// A tmpfs of our own: a user and mount namespace, so no root is needed and
// nothing outlives the test.
bool smallFilesystemsCanBeMade() {
    // Tries the very mount the tests need instead of asking about kernel settings. `-r` maps the
    // user to root inside the new namespace, `-m` keeps the mount private to it, and system()
    // gives 0 only if every step worked.
    return std::system("unshare -rm sh -c 'mount -t tmpfs -o size=1m tmpfs /mnt' 2>/dev/null") == 0;
}

TEST(KitFullDisk, ABuildThatRunsOutOfRoomLeavesOutAsItWas) {
    if (!smallFilesystemsCanBeMade()) GTEST_SKIP() << "no user namespaces to mount a tmpfs in";
    const fs::path work = makeTestFolder("full-disk");
    const fs::path page = pageFolder(work / "parts");
    writeTemplate(work / "issue");
    // One build on the real disk, for the size of OUT.
    ASSERT_EQ(runShell(kitProgram() + " build " + (work / "issue").string() + " -o " +
                           (work / "sized").string() + " --page " + page.string(),
                       work)
                  .status,
              0);
    const uint64_t outBytes = bytesUnder(work / "sized");
    const fs::path disk = work / "disk";
    fs::create_directory(disk);
    // Room for two OUTs and the issue; then an OUT is built, the issue edited,
    // and the rebuild tried with the disk full but for 0 to 95% of an OUT.
    const std::string kit = kitProgram() + " build " + (disk / "issue").string() + " -o " +
                            (disk / "out").string() + " --page " + page.string();
    // With `set -e` a set-up step that fails ends the script, and the status assertion below
    // reports it. For an OUT of 10,000,000 bytes the tmpfs gets 20,000,000 + 4,194,304. The copy
    // named `before` goes to the real disk, as it must outlive the mount, and is taken before sed
    // edits the issue.
    std::string script =
        "set -e\nmount -t tmpfs -o size=" + std::to_string(outBytes * 2 + (4 << 20)) + " tmpfs " +
        disk.string() + "\ncp -r " + (work / "issue").string() + " " + disk.string() + "/issue\n" +
        kit + " >/dev/null\n" + "cp -r " + (disk / "out").string() + " " +
        (work / "before").string() + "\nsed -i 's/About this issue/Changed/' " +
        (disk / "issue/titles.txt").string() + "\n";
    const int percents[] = {0, 1, 30, 60, 95};
    for (int percent : percents) {
        const std::string n = std::to_string(percent);
        // Multiplied before it is divided, so that the whole-number division loses little: 30% of
        // 10,485,760 bytes is 3,145,728, which gives 3072 blocks of 1 KB. At 0% the reserve is an
        // empty file.
        const std::string free =
            std::to_string(outBytes * static_cast<uint64_t>(percent) / 100 / 1024);
        // The order sets the free space: the reserve is written first, large and then 512-byte
        // blocks take all that is left, and removing the reserve frees just its share. Each dd
        // fills until it fails, hence `|| true`; the kit runs under `if`, so its failure is
        // recorded and `set -e` does not end the script. Status and messages go to the real disk,
        // as this one is full. The fill files are removed at the end so that the next round starts
        // with the same room.
        script += "dd if=/dev/zero of=" + disk.string() + "/reserve bs=1k count=" + free +
                  " 2>/dev/null\n(dd if=/dev/zero of=" + disk.string() +
                  "/fill bs=64k 2>/dev/null; dd if=/dev/zero of=" + disk.string() +
                  "/fill2 bs=512 2>/dev/null) || true\nrm -f " + disk.string() + "/reserve\n" +
                  "if " + kit + " >/dev/null 2>" + work.string() + "/err-" + n + "; then echo 0 >" +
                  work.string() + "/status-" + n + "; else echo $? >" + work.string() + "/status-" +
                  n + "; fi\n" + "cp -r " + (disk / "out").string() + " " + work.string() +
                  "/after-" + n + "\nls -a " + disk.string() + " >" + work.string() + "/list-" + n +
                  "\nrm -f " + disk.string() + "/fill " + disk.string() + "/fill2\n";
    }
    // Runs under `set -e` with no guard, so this build has to succeed after all the failed ones.
    script += kit + " >/dev/null\ncp -r " + (disk / "out").string() + " " +
              (work / "roomy").string() + "\n";
    writeFile(work / "script.sh", script);
    // The mount goes away with the namespace when this returns; from here on only the copies in
    // `work` can be read.
    const KitRun run = runShell("unshare -rm sh " + (work / "script.sh").string(), work);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto before = contents(work / "before");
    // Guards the comparisons below: two nearly empty maps would be equal and prove nothing.
    ASSERT_GE(before.size(), 20u);
    for (int percent : percents) {
        const std::string n = std::to_string(percent);
        const std::string err = readAll(work / ("err-" + n));
        EXPECT_EQ(readAll(work / ("status-" + n)), "1\n") << percent << "%: " << err;
        EXPECT_NE(err.find("No space left on device"), std::string::npos)
            << percent << "%: " << err;
        // The message has to name a path in OUT, the folder the maker knows.
        EXPECT_NE(err.find(disk.string() + "/out/"), std::string::npos) << percent << "%: " << err;
        // EXPECT_TRUE on the comparison, because EXPECT_EQ would print the bytes of the files when
        // it fails.
        EXPECT_TRUE(contents(work / ("after-" + n)) == before) << percent << "%: OUT changed";
        EXPECT_EQ(readAll(work / ("list-" + n)).find(".kit-"), std::string::npos)
            << percent << "%: a temporary folder is left: " << readAll(work / ("list-" + n));
    }
    // With room again the edit is built.
    EXPECT_NE(readAll(work / "roomy/README.txt").find("Changed"), std::string::npos);
}

TEST(KitFullDisk, NewOnAFullDiskLeavesNoHalfTemplate) {
    if (!smallFilesystemsCanBeMade()) GTEST_SKIP() << "no user namespaces to mount a tmpfs in";
    const fs::path work = makeTestFolder("full-new");
    const fs::path disk = work / "disk";
    // There is no `set -e` here, so the script goes on after the kit fails and prints its status
    // and the listing. If the mount fails, the script exits with 9 before the kit can write to the
    // real disk, and "status 1" is then missing.
    fs::create_directory(disk);
    // 64 KB: less than the template, more than its first files.
    writeFile(work / "script.sh", "mount -t tmpfs -o size=64k tmpfs " + disk.string() +
                                      " || exit 9\n" + kitProgram() + " new " +
                                      (disk / "issue").string() + "\necho status $?\nls -a " +
                                      disk.string() + "\n");
    const KitRun run = runShell("unshare -rm sh " + (work / "script.sh").string(), work);
    EXPECT_NE(run.out.find("status 1"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
    // Standard output holds the kit's own output, the status and the listing of the disk, so the
    // name of the new folder may appear in none of them.
    EXPECT_EQ(run.out.find("issue"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(".kit-"), std::string::npos) << run.out;
}

// Holds an OUT from a finished build and an issue edited since, so each test starts with a rebuild
// that has something to change.
class KitStopped : public ::testing::Test {
  protected:
    void SetUp() override {
        work_ = makeTestFolder("stopped");
        writeTemplate(work_ / "issue");
        fs::create_directories(work_ / "parts");
        page_ = pageFolder(work_ / "parts");
        ASSERT_EQ(build().status, 0);
        // The map serves for comparing; the `pristine` copy on disk serves for putting OUT back
        // when a build finishes before its signal.
        before_ = contents(work_ / "out");
        fs::copy(work_ / "out", work_ / "pristine", fs::copy_options::recursive);
        // The rebuild would change OUT: a stopped one must not.
        std::string titles = readAll(work_ / "issue/titles.txt");
        // 16 is the length of "About this issue". If the template loses that phrase, find() gives
        // npos and replace() throws, so the test cannot go on with an unedited issue.
        titles.replace(titles.find("About this issue"), 16, "Changed");
        writeFile(work_ / "issue/titles.txt", titles);
    }
    KitRun build() {
        return runShell(kitProgram() + " build " + (work_ / "issue").string() + " -o " +
                            (work_ / "out").string() + " --page " + page_.string(),
                        work_ / "parts");
    }
    // Starts a build and sends `signal` once the temporary folder holds `file`
    // ("" for as soon as it exists). The build's wait status.
    int buildStoppedAt(const std::string& file, int signal) {
        // argv points into these strings, so they are named variables that live past the spawn.
        const std::string kit = kitProgram(), issue = (work_ / "issue").string(),
                          out = (work_ / "out").string(), page = page_.string();
        std::vector<char*> argv = {const_cast<char*>(kit.c_str()),   const_cast<char*>("build"),
                                   const_cast<char*>(issue.c_str()), const_cast<char*>("-o"),
                                   const_cast<char*>(out.c_str()),   const_cast<char*>("--page"),
                                   const_cast<char*>(page.c_str()),  nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard error goes to a file truncated for each build, so the message read afterwards
        // belongs to the latest one.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, (work_ / "err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, kit.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // Bounds the wait: after 60 seconds the signal is sent even if the file never appeared.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            int status = 0;
            // WNOHANG gives 0 while the child runs. Once it gives `pid` the child is reaped and
            // the number may be reused, so the function returns without sending a signal.
            if (::waitpid(pid, &status, WNOHANG) == pid) return status;  // finished first
            bool seen = false;
            for (const std::string& folder : temporaryFolders(work_)) {
                std::error_code ignored;
                // An empty `file` leaves just the folder's path, so its existence is enough. The
                // error_code form does not throw if the folder vanishes between the listing and
                // this check.
                seen |= fs::exists(work_ / folder / file, ignored);
            }
            if (seen || std::chrono::steady_clock::now() > deadline) break;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ::kill(pid, signal);
        // Waits without WNOHANG, so the kit has ended, its cleaning up included, before the caller
        // looks at the folders.
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }
    fs::path work_, page_;
    std::map<std::string, std::string> before_;
};

TEST_F(KitStopped, AtEachFileOutStaysAsItWas) {
    const std::pair<const char*, int> points[] = {
        {"", SIGINT},
        {"arblex", SIGINT},
        {"web/issue-pack.js", SIGTERM},
        {"pictures/06.png", SIGINT},
        {"music.wav", SIGTERM},
    };
    for (const auto& [file, signal] : points) {
        int stopped = 0;
        // Catching a build in the middle is a race, so each point gets up to ten tries and the
        // first one caught ends the loop.
        for (int attempt = 0; attempt < 10 && stopped == 0; ++attempt) {
            const int status = buildStoppedAt(file, signal);
            // Checked however the build ended, stopped or finished.
            EXPECT_TRUE(temporaryFolders(work_).empty()) << file;
            // The kit has to die of the signal itself; an ordinary exit code lands in the other
            // branch, which accepts only 0.
            if (WIFSIGNALED(status) && WTERMSIG(status) == signal) {
                ++stopped;
                EXPECT_TRUE(contents(work_ / "out") == before_) << file << ": OUT changed";
                EXPECT_NE(readAll(work_ / "err").find("is as it was"), std::string::npos)
                    << readAll(work_ / "err");
            } else {
                // Done before the signal came: the whole new issue is there.
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << file;
                EXPECT_NE(readAll(work_ / "out/README.txt").find("Changed"), std::string::npos);
                // The finished build has replaced OUT with the edited issue. The old one is put
                // back, or the next try would have nothing to change and would not match
                // `before_`.
                fs::remove_all(work_ / "out");
                fs::copy(work_ / "pristine", work_ / "out", fs::copy_options::recursive);
            }
        }
        // A point at which no build was caught has tested nothing, so it counts as a failure.
        EXPECT_EQ(stopped, 1) << "never caught the build while it wrote " << file;
    }
}

}  // namespace
}  // namespace arblex::kit
