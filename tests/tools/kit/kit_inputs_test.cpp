// What the kit reads, and what the maker sees when a file is not what it
// should be: every input a regular file inside the folder, bounded in size,
// never waited on; the module told by what it is, by the memory the program
// has for it beside the issue, and by whether it makes a sound.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "issue_folder.h"
#include "kit_fixture.h"
#include "kit_input.h"
#include "module_fixture.h"
#include "program/program_memory.h"

namespace arblex::kit {
namespace {

namespace fs = std::filesystem;
using arblex::test::ModuleBuilder;
using test::audibleSong;
using test::bytesOf;
using test::leftBeside;
using test::songNeeding;
using test::templateFolder;
using test::writeFile;

// One way to spoil a fresh template folder and the complaint it must cause. `make` gets the
// folder's path and changes it in place; `file` must equal the problem's file exactly, while
// `mustSee` need only occur somewhere in its message.
struct InputCase {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* file;
    const char* mustSee;  // in the problem's message
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in InputCase's namespace.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const InputCase& c, std::ostream* os) {
    *os << c.name;
}

// The table is built on the first call, so it does not depend on the order in which static objects
// are initialised.
const std::vector<InputCase>& inputCases() {
    static const std::vector<InputCase> cases = {
        {"anArticleThatIsAFolder",
         [](const fs::path& d) {
             fs::remove(d / "articles/03.ans");
             fs::create_directory(d / "articles/03.ans");
         },
         "articles/03.ans", "cannot read the file: it is a folder, not a file"},
        {"anArticleThatIsAFifo",
         [](const fs::path& d) {
             fs::remove(d / "articles/04.ans");
             // mkfifo fails on a path that exists, hence the remove before it. A failed ASSERT
             // here leaves only this lambda; the test body still goes on. With no writer, a plain
             // blocking open of the FIFO for reading would wait forever.
             ASSERT_EQ(::mkfifo((d / "articles/04.ans").c_str(), 0600), 0);
         },
         "articles/04.ans", "it is a FIFO (named pipe), not a file"},
        {"anArticleLinkedToDevZero",
         [](const fs::path& d) {
             fs::remove(d / "articles/05.ans");
             // The device never reports an end, so a reader that went by end of file would not
             // finish.
             fs::create_symlink("/dev/zero", d / "articles/05.ans");
         },
         "articles/05.ans", "it leads outside the folder, to /dev/zero"},
        {"titlesLinkedToEtcPasswd",
         [](const fs::path& d) {
             fs::remove(d / "titles.txt");
             fs::create_symlink("/etc/passwd", d / "titles.txt");
         },
         "titles.txt", "it leads outside the folder, to /etc/passwd"},
        {"theArticlesFolderLinkedOutside",
         [](const fs::path& d) {
             // The articles move whole to a sibling of the issue folder, so "x/articles" becomes
             // "x-articles". Their contents stay good, and only where they now lie can be the
             // reason for refusal.
             fs::rename(d / "articles", d.parent_path() / (d.filename().string() + "-articles"));
             fs::create_directory_symlink(d.parent_path() / (d.filename().string() + "-articles"),
                                          d / "articles");
         },
         "articles/00.ans", "it leads outside the folder"},
        {"aGigabyteSparseArticle",
         [](const fs::path& d) { fs::resize_file(d / "articles/06.ans", 1ull << 30); },
         "articles/06.ans", "it is 1,073,741,824 bytes; at most 4,194,304 bytes are taken"},
        {"aDanglingMusicMod",
         [](const fs::path& d) {
             fs::remove(d / "music.mod");
             // A relative target is resolved from the link's own folder, so this points to a
             // gone.mod beside it.
             fs::create_symlink("gone.mod", d / "music.mod");
         },
         "music.mod", "it is a symlink to gone.mod, which does not exist"},
        {"aMusicModThatIsAFolder",
         [](const fs::path& d) {
             fs::remove(d / "music.mod");
             fs::create_directory(d / "music.mod");
         },
         "music.mod", "it is a folder, not a file"},
        {"anXmNamedMusicMod",
         [](const fs::path& d) {
             writeFile(d / "music.mod", "Extended Module: song" + std::string(400, '\0'));
         },
         "music.mod", "an XM module: save it as a 4-channel ProTracker MOD (M.K.)"},
        {"anS3mNamedMusicMod",
         [](const fs::path& d) {
             std::string s3m(2000, '\0');
             // The tag replaces four zero bytes at offset 44, so the file stays 2000 bytes long.
             s3m.replace(44, 4, "SCRM");
             writeFile(d / "music.mod", s3m);
         },
         "music.mod", "an S3M module: save it as a 4-channel ProTracker MOD (M.K.)"},
        {"anEightChannelMod",
         [](const fs::path& d) {
             ModuleBuilder song = audibleSong();
             // Nothing but the signature differs from a song that is accepted, so the refusal
             // rests on it alone.
             song.signature = {'8', 'C', 'H', 'N'};
             writeFile(d / "music.mod", bytesOf(song));
         },
         "music.mod", "signature is '8CHN' (8 channels): save it as a 4-channel ProTracker MOD"},
        {"aWavNamedMusicMod",
         [](const fs::path& d) {
             // The length 6 is given outright, and the two zero bytes come from a count, because a
             // zero inside a plain literal would end the string early.
             writeFile(d / "music.mod", std::string("RIFF\x24\x08", 6) + std::string(2, '\0') +
                                            "WAVEfmt " + std::string(3000, '\x80'));
         },
         "music.mod", "not a module (a WAV sound)"},
        {"anAnsiNamedMusicMod",
         [](const fs::path& d) {
             // The template already has a music.mod, and copy_file throws on an existing target
             // unless told to overwrite.
             fs::copy_file(d / "articles/00.ans", d / "music.mod",
                           fs::copy_options::overwrite_existing);
         },
         "music.mod", "not a module (an ANSI picture)"},
        {"textNamedMusicMod",
         [](const fs::path& d) {
             // Each line is 45 bytes, so the loop stops after 67 of them, at 3015 bytes.
             std::string text;
             while (text.size() < 3000) text += "These are the notes of the issue, not music.\n";
             writeFile(d / "music.mod", text);
         },
         "music.mod", "not a module (it reads as text)"},
        {"onlyAnXmFile", [](const fs::path& d) { fs::rename(d / "music.mod", d / "music.xm"); },
         "music.xm", "a 4-channel ProTracker MOD (M.K.) named music.mod"},
        {"twoModFilesAndNoMusicMod",
         [](const fs::path& d) {
             // The copy comes first because the rename takes its source away. A single .mod file
             // under another name would be accepted as the music; two leave the choice open.
             fs::copy_file(d / "music.mod", d / "a.mod");
             fs::rename(d / "music.mod", d / "b.mod");
         },
         "music.mod", "there is no music.mod and 2 .mod files (a.mod, b.mod)"},
        {"aModuleFileLargerThanTheReadersMemory",
         [](const fs::path& d) { fs::resize_file(d / "music.mod", 2u << 20); }, "music.mod",
         "at most 610,304 bytes are taken"},
    };
    return cases;
}

// Warnings are listed along with errors, unmarked.
std::string listed(const IssueFolder& issue) {
    std::string out;
    for (const Problem& p : issue.problems) out += p.file + ": " + p.message + "\n";
    return out;
}

class KitInputs : public ::testing::TestWithParam<InputCase> {};

TEST_P(KitInputs, RefusedByNameWithoutWaiting) {
    const InputCase& c = GetParam();
    const fs::path dir = templateFolder("input");
    c.make(dir);
    // There is no timeout here: a reader that waited on an input would hang the test instead of
    // failing an expectation.
    const IssueFolder issue = readIssueFolder(dir);
    bool seen = false;
    for (const Problem& p : issue.problems) {
        // One problem must meet all three conditions at once. Other problems beside it are
        // allowed, but a mere warning does not count.
        seen |= !p.warning && p.file == c.file && p.message.find(c.mustSee) != std::string::npos;
    }
    EXPECT_TRUE(seen) << "expected " << c.file << ": ..." << c.mustSee << "; found:\n"
                      << listed(issue);
}

// The case's name becomes the end of the test's name, so names must be unique and hold only
// characters GoogleTest accepts there, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(Kit, KitInputs, ::testing::ValuesIn(inputCases()),
                         [](const auto& entry) { return std::string(entry.param.name); });

TEST(KitInputsTaken, ASymlinkInsideTheFolderIsRead) {
    const fs::path dir = templateFolder("inside");
    fs::remove(dir / "articles/07.ans");
    // The target resolves to articles/00.ans, still inside the issue, unlike the links that are
    // refused.
    fs::create_symlink("00.ans", dir / "articles/07.ans");
    const IssueFolder issue = readIssueFolder(dir);
    EXPECT_FALSE(issue.errors()) << listed(issue);
}

TEST(KitInputsTaken, TheOnlyModFileIsTheMusic) {
    const fs::path dir = templateFolder("only-mod");
    fs::rename(dir / "music.mod", dir / "our song.mod");
    const IssueFolder issue = readIssueFolder(dir);
    EXPECT_FALSE(issue.errors()) << listed(issue);
    // A folder with no music is also free of errors, so the name and the module's bytes are
    // checked to show that the file was really taken.
    EXPECT_EQ(issue.moduleName, "our song.mod");
    EXPECT_FALSE(issue.pack.module.empty());
}

TEST(KitInputsTaken, ASilentModuleIsAWarning) {
    const fs::path dir = templateFolder("silent-mod");
    ModuleBuilder quiet = audibleSong();
    quiet.samples[0].volume = 0;  // a note, at volume 0
    ModuleBuilder empty;          // no note at all
    // The sample is the audible song's own, so the silence comes from the missing note and not
    // from missing sound data.
    empty.samples[0] = audibleSong().samples[0];
    for (const ModuleBuilder& song : {quiet, empty}) {
        writeFile(dir / "music.mod", bytesOf(song));
        const IssueFolder issue = readIssueFolder(dir);
        EXPECT_FALSE(issue.errors()) << listed(issue);
        // Exactly one problem is required, which also guards the index 0 used below.
        ASSERT_EQ(issue.problems.size(), 1u) << listed(issue);
        EXPECT_TRUE(issue.problems[0].warning);
        EXPECT_NE(issue.problems[0].message.find("the module makes no sound at all"),
                  std::string::npos);
    }
    // The control: an audible song in the same folder brings no problem, not even a warning.
    writeFile(dir / "music.mod", bytesOf(audibleSong()));
    EXPECT_TRUE(readIssueFolder(dir).problems.empty());
}

TEST(KitModuleMemory, RefusedWithBothFiguresOverWhatTheIssueLeaves) {
    const fs::path dir = templateFolder("memory");
    const IssueFolder template_ = readIssueFolder(dir);
    const uint32_t left = leftBeside(template_.pack.cells.size());
    // The fixture's figure must agree with the program's own before the limits below are built on
    // it.
    EXPECT_EQ(left, moduleMemoryFor(static_cast<uint32_t>(template_.pack.cells.size())));
    // Clearing the low five bits rounds down to a multiple of 32: if 1000 bytes were left, this
    // song would need 992 and the next one 1024, just over. The two songs thus stand on either
    // side of the limit.
    writeFile(dir / "music.mod", bytesOf(songNeeding(left & ~31u)));
    const IssueFolder fits = readIssueFolder(dir);
    EXPECT_FALSE(fits.errors()) << listed(fits);
    // This shows that the song really needs the amount asked for, so the test sits at the limit
    // and not somewhere below it.
    EXPECT_EQ(fits.moduleNeeds, left & ~31u);
    writeFile(dir / "music.mod", bytesOf(songNeeding((left & ~31u) + 32)));
    const IssueFolder over = readIssueFolder(dir);
    ASSERT_TRUE(over.errors());
    const std::string figures = "the module needs " + byteCount((left & ~31u) + 32) +
                                "; this issue leaves " + byteCount(left);
    // rfind from position 0 can match only at the start, so the first problem must open with both
    // figures.
    EXPECT_EQ(over.problems[0].message.rfind(figures, 0), 0u) << listed(over);
}

}  // namespace
}  // namespace arblex::kit
