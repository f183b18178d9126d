#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "dos/dos_state.h"
#include "dos/faults.h"
#include "dos/files.h"
#include "test_folder.h"

namespace arblex {
namespace {

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetMachine();
        path_ =
            std::filesystem::temp_directory_path() / ("arblex-files-" + std::to_string(::getpid()));
        std::ofstream(path_, std::ios::binary) << "0123456789";
    }
    void TearDown() override {
        resetMachine();
        std::filesystem::remove(path_);
    }
    std::filesystem::path path_;
};

TEST_F(FilesTest, ReadsFromASeekPositionAndStopsQuietlyAtTheEnd) {
    uint16_t handle = 0;
    ASSERT_TRUE(openFile(path_.c_str(), handle));
    ASSERT_TRUE(seekFile(handle, 7));
    char buffer[8] = "xxxxxxx";
    EXPECT_TRUE(readFile(handle, buffer, 6));  // only 3 bytes remain
    EXPECT_EQ(std::string(buffer, 6), "789xxx");
    EXPECT_TRUE(readFile(handle, buffer, 4));  // at the end: no bytes, no failure
    EXPECT_TRUE(closeFile(handle));
    EXPECT_FALSE(closeFile(handle));
}

TEST_F(FilesTest, FailuresAreFlags) {
    uint16_t handle = 0;
    EXPECT_FALSE(openFile("/nonexistent/arblex.mus", handle));
    EXPECT_FALSE(readFile(99, nullptr, 1));
    EXPECT_FALSE(seekFile(99, 0));
    ASSERT_TRUE(openFile(path_.c_str(), handle));
    char buffer[1];
    EXPECT_FALSE(readFile(handle, buffer, 65535));  // above the DOS limit
    refuseCall(Service::read, 1);
    EXPECT_FALSE(readFile(handle, buffer, 1));
    EXPECT_TRUE(readFile(handle, buffer, 1));
    EXPECT_TRUE(closeFile(handle));
}

// A FIFO would block the open until a writer came; a directory or a device
// is no file either. None of them is opened, and none of them hangs.
TEST_F(FilesTest, OnlyRegularFilesOpen) {
    const std::filesystem::path fifo = path_.string() + ".fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& name :
         {fifo, std::filesystem::temp_directory_path(), std::filesystem::path("/dev/null")}) {
        uint16_t handle = 0;
        EXPECT_FALSE(openFile(name.c_str(), handle)) << name;
    }
    std::filesystem::remove(fifo);
}

std::vector<std::string> searchNotes;
void noteSearch(const std::string& note) {
    searchNotes.push_back(note);
}

// A plain name: the current directory first, then each search folder in
// order; a name with a folder in it is never searched for. Each open of a
// plain name is reported with the file opened or every place tried.
TEST(FileSearch, CurrentDirectoryFirstThenEachFolderInOrder) {
    const std::filesystem::path root = tempPath("search");
    const std::filesystem::path here = root / "here", first = root / "first",
                                second = root / "second";
    struct Case {
        const char* what;
        bool inHere, inFirst, inSecond;
        const char* opened;  // its contents, or nullptr for none
    };
    const Case cases[] = {
        {"the current directory wins", true, true, true, "here"},
        {"then the first folder", false, true, true, "first"},
        {"then the second", false, false, true, "second"},
        {"nowhere: no file", false, false, false, nullptr},
    };
    const std::filesystem::path previous = std::filesystem::current_path();
    for (const Case& c : cases) {
        std::filesystem::remove_all(root);
        for (const auto& [folder, present] :
             {std::pair{here, c.inHere}, {first, c.inFirst}, {second, c.inSecond}}) {
            std::filesystem::create_directories(folder);
            if (present) std::ofstream(folder / "song.mus") << folder.filename().string();
        }
        std::filesystem::current_path(here);
        resetMachine();
        searchNotes.clear();
        setFileSearch({first.string(), second.string()}, &noteSearch);
        uint16_t handle = 0;
        const bool opened = openFile("song.mus", handle);
        ASSERT_EQ(opened, c.opened != nullptr) << c.what;
        ASSERT_EQ(searchNotes.size(), 1u) << c.what;
        if (opened) {
            char text[8] = {};
            EXPECT_TRUE(readFile(handle, text, 7));
            EXPECT_STREQ(text, c.opened) << c.what;
            EXPECT_EQ(searchNotes[0].rfind("opened ", 0), 0u) << searchNotes[0];
            closeFile(handle);
        } else {
            EXPECT_EQ(searchNotes[0], "song.mus not found in ./song.mus, " + first.string() +
                                          "/song.mus, " + second.string() + "/song.mus");
        }
        // With a folder in the name, only that file: not found, and no search.
        searchNotes.clear();
        EXPECT_FALSE(openFile("./absent/song.mus", handle)) << c.what;
        EXPECT_TRUE(searchNotes.empty()) << c.what;
    }
    std::filesystem::current_path(previous);
    setFileSearch({}, nullptr);
}

}  // namespace
}  // namespace arblex
