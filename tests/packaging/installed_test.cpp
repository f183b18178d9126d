// The installed tree: `cmake --install` into a folder of its own, then the
// installed program started from elsewhere finds its own song.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "offline_render.h"
#include "pty_session.h"
#include "test_folder.h"

namespace arblex {
namespace {

using namespace std::chrono_literals;

class InstalledTree : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::filesystem::path(ARBLEX_WEB_DIR) / "arblex.js")) {
            GTEST_SKIP() << "the page is not built in " << ARBLEX_WEB_DIR
                         << " (make web), and the install needs it";
        }
        folder_ = makeTestFolder("arblex-installed");
        root_ = folder_ / "root";
        const std::string command = "DESTDIR='" + root_.string() + "' cmake --install '" +
                                    ARBLEX_BINARY_DIR +
                                    "' --component Unspecified --prefix /usr >'" +
                                    (folder_ / "install.log").string() + "' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << readFileBytes(folder_ / "install.log");
        std::filesystem::create_directories(folder_ / "elsewhere");
    }
    void TearDown() override {
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    // Answers 'y' at the question and leaves from the menu; the device's samples
    // go to device.raw, the log to arblex.log.
    void readWithMusic(const std::filesystem::path& directory) {
        const std::string log = "ARBLEX_LOG=" + (folder_ / "arblex.log").string();
        PtySession session((root_ / "usr/bin/arblex").string(), directory.string(),
                           {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + device().string(), log});
        ASSERT_TRUE(session.waitForText(4, "handle it?", 10s));
        session.send("y");
        ASSERT_TRUE(session.waitForText(4, "handle it? Yeah", 10s));
        // The title screen is up once the menu's first entry is drawn.
        ASSERT_TRUE(session.waitFor(
            [](const VtermScreen& s) {
                return s.rowText(15).find("How we actually score ansis") != std::string::npos;
            },
            20s));
        ASSERT_TRUE(session.waitFor([&](const VtermScreen&) { return enoughSound(); }, 20s));
        session.send("\x1b");
        EXPECT_EQ(session.waitExit(20s), 0);
    }
    // More than the two seconds compared, counted from the first sound.
    bool enoughSound() const {
        const std::string samples = readFileBytes(device());
        const size_t start = samples.find_first_not_of('\x80');
        return start != std::string::npos && samples.size() - start > 3 * 15909;
    }
    std::filesystem::path device() const { return folder_ / "device.raw"; }
    std::string log() const { return readFileBytes(folder_ / "arblex.log"); }

    std::filesystem::path folder_, root_;
};

TEST_F(InstalledTree, FromAnUnrelatedDirectoryTheInstalledSongPlays) {
    const std::filesystem::path installed = root_ / "usr/share/arblex/arblex.mus";
    ASSERT_TRUE(std::filesystem::exists(installed));
    readWithMusic(folder_ / "elsewhere");
    EXPECT_EQ(compareWithOfflineRender(device(), installed, folder_, 2), "");
    EXPECT_NE(log().find("arblex: opened " + installed.lexically_normal().string()),
              std::string::npos)
        << log();
}

// The current directory's file comes first: with the installed copy spoilt,
// the song still plays, from the copy beside the reader.
TEST_F(InstalledTree, ASongInTheCurrentDirectoryIsTheOnePlayed) {
    const std::filesystem::path installed = root_ / "usr/share/arblex/arblex.mus";
    const std::filesystem::path here = folder_ / "elsewhere/arblex.mus";
    std::filesystem::copy_file(installed, here);
    std::ofstream(installed, std::ios::trunc) << "not a module";
    readWithMusic(here.parent_path());
    EXPECT_EQ(compareWithOfflineRender(device(), here, folder_, 2), "");
    EXPECT_NE(log().find("arblex: opened ./arblex.mus"), std::string::npos) << log();
}

// Without a song anywhere the issue is read in silence, and the log says where it looked.
TEST_F(InstalledTree, NoSongAnywhereIsSilenceAndTheLogSaysWhere) {
    std::filesystem::remove(root_ / "usr/share/arblex/arblex.mus");
    const std::string log = "ARBLEX_LOG=" + (folder_ / "arblex.log").string();
    PtySession session((root_ / "usr/bin/arblex").string(), (folder_ / "elsewhere").string(),
                       {"SDL_AUDIODRIVER=dummy", log});
    ASSERT_TRUE(session.waitForText(4, "handle it?", 10s));
    session.send("y");
    ASSERT_TRUE(session.waitForText(4, "handle it? Yeah", 10s));
    session.send("\x1b");
    session.send("\x1b");
    EXPECT_EQ(session.waitExit(20s), 0);
    const std::string bin = (root_ / "usr/bin").string();
    EXPECT_NE(
        this->log().find("arblex: arblex.mus not found in ./arblex.mus, " + bin + "/arblex.mus, " +
                         (root_ / "usr/share/arblex").string() + "/arblex.mus"),
        std::string::npos)
        << this->log();
}

// The installed kit builds a whole issue: its page is installed with it.
TEST_F(InstalledTree, TheKitBuildsACompleteIssue) {
    const std::filesystem::path kit = root_ / "usr/bin/arblex-kit";
    const std::string command =
        "cd '" + (folder_ / "elsewhere").string() + "' && '" + kit.string() + "' new issue && '" +
        kit.string() + "' build issue -o out >'" + (folder_ / "kit.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFileBytes(folder_ / "kit.log");
    for (const char* file :
         {"arblex", "web/index.html", "web/arblex.js", "web/arblex-page.js", "web/arblex-text.js",
          "web/issue-pack.js", "web/LICENSES.txt", "pictures/00.png", "music.wav", "README.txt"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(folder_ / "elsewhere/out" / file)) << file;
    }
}

}  // namespace
}  // namespace arblex
