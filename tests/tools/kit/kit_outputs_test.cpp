// Where `build` writes and what it never touches: OUT is new or the kit's own
// (or --force), never the issue's folder; a symlink in OUT is never followed;
// the maker's files in OUT are kept, a kit's file beside one of the same name;
// nothing of the maker's text reaches the terminal or the README raw.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "issue_output.h"
#include "kit_fixture.h"

namespace arblex::kit {
namespace {

namespace fs = std::filesystem;
using namespace test;

// Runs the kit on prepared folders and checks its exit status, its words and the files it leaves.
// Most checks are rows of a table: a row's `prepare` arranges the folder and gives the arguments,
// one parameterised test runs the kit, and `after` looks at the result. Each test works in a
// folder from makeTestFolder and writes a template issue there, so rows share no files. Single
// tests follow for what does not fit a table: another user, a hidden page, a page built twice, and
// cleaned art fields.
struct OutputCase {
    // Becomes the last part of the test's name, so it has to be unique in its table and made of
    // letters, digits or underscores.
    const char* name;
    // Given the work folder (issue/ in it, built once into out/ when `built`),
    // prepares it and gives the build's arguments after the issue's folder.
    bool built;
    std::function<std::string(const fs::path&)> prepare;
    int status;
    const char* mustSee;  // on standard error ("" for nothing)
    // May be null when the status and message say enough; the test checks before it calls.
    std::function<void(const fs::path&)> after;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the type's namespace.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.name;
}

// The result goes into a command line without quotes, so the work folder's path may hold no spaces
// or shell characters.
std::string in(const fs::path& work, const char* name) {
    return (work / name).string();
}

// Looks at the direct entries of `work` only, that is, beside OUT and not inside it.
bool noTemporaryFolder(const fs::path& work) {
    for (const auto& entry : fs::directory_iterator(work)) {
        if (entry.path().filename().string().find(".kit-") != std::string::npos) return false;
    }
    return true;
}

// The list is built once, when the tests are registered and no work folder exists yet. That is why
// the rows hold functions that take the folder instead of finished paths.
const std::vector<OutputCase>& outputCases() {
    static const std::vector<OutputCase> cases = {
        {"outIsTheIssuesFolder", false, [](const fs::path& w) { return "-o " + in(w, "issue"); }, 1,
         "is the issue's folder or inside it: build into a folder beside it",
         [](const fs::path& w) { EXPECT_FALSE(fs::exists(w / "issue/arblex")); }},
        {"outInsideTheIssuesFolder", false,
         [](const fs::path& w) { return "-o " + in(w, "issue/out"); }, 1,
         "is the issue's folder or inside it",
         [](const fs::path& w) { EXPECT_FALSE(fs::exists(w / "issue/out")); }},
        {"theIssueInsideOut", false, [](const fs::path& w) { return "-o " + w.string(); }, 1,
         "the issue's folder is inside", nullptr},
        {"aFolderTheKitDidNotMake", false,
         [](const fs::path& w) {
             // A folder with a file in it but no marker, which is what the refusal rests on.
             fs::create_directory(w / "mine");
             writeFile(w / "mine/notes.txt", "my notes");
             return "-o " + in(w, "mine");
         },
         1,
         "is a folder the kit did not make (it has no .arblex-kit marker): build into a new "
         "folder, or give --force",
         [](const fs::path& w) { EXPECT_FALSE(fs::exists(w / "mine/arblex")); }},
        {"forceBuildsIntoItKeepingItsFiles", false,
         [](const fs::path& w) {
             // The same folder as in the row above, so `--force` alone makes the difference
             // between refusal and success.
             fs::create_directory(w / "mine");
             writeFile(w / "mine/notes.txt", "my notes");
             return "-o " + in(w, "mine") + " --force";
         },
         0, "",
         [](const fs::path& w) {
             EXPECT_EQ(readAll(w / "mine/notes.txt"), "my notes");
             EXPECT_TRUE(fs::is_regular_file(w / "mine/arblex"));
             // The marker is written as well, the very thing whose absence got the folder refused
             // above.
             EXPECT_TRUE(fs::is_regular_file(w / "mine/.arblex-kit"));
         }},
        {"theMakersReadmeIsKeptAndNamed", true,
         [](const fs::path& w) {
             // The name is one the kit writes but the bytes are not, so the name alone cannot tell
             // whose file it is. The kit's own goes beside it with `.kit` before the extension:
             // README.txt gives README.kit.txt.
             writeFile(w / "out/README.txt", "my own words");
             return "-o " + in(w, "out");
         },
         0, "out/README.txt is not the kit's: left as it is, written as README.kit.txt",
         [](const fs::path& w) {
             EXPECT_EQ(readAll(w / "out/README.txt"), "my own words");
             EXPECT_NE(readAll(w / "out/README.kit.txt").find("Made with arblex-kit"),
                       std::string::npos);
         }},
        {"theMakersPageIsKeptAndNamed", true,
         [](const fs::path& w) {
             // The same rule one folder down: the kit's page lands in web/ beside the maker's.
             writeFile(w / "out/web/index.html", "<p>my page</p>");
             return "-o " + in(w, "out");
         },
         0, "out/web/index.html is not the kit's: left as it is, written as index.kit.html",
         [](const fs::path& w) {
             EXPECT_EQ(readAll(w / "out/web/index.html"), "<p>my page</p>");
             // The reference to issue-pack.js tells the kit's page from the maker's paragraph.
             EXPECT_NE(readAll(w / "out/web/index.kit.html").find("issue-pack.js"),
                       std::string::npos);
         }},
        {"aSymlinkAtTheProgramsNameIsNeverFollowed", true,
         [](const fs::path& w) {
             // Writing through the link would overwrite this file, so its text shows whether the
             // link was followed.
             writeFile(w / "victim", "a file outside OUT");
             fs::remove(w / "out/arblex");
             fs::create_symlink(w / "victim", w / "out/arblex");
             return "-o " + in(w, "out");
         },
         0, "out/arblex is not the kit's: left as it is, written as arblex.kit",
         [](const fs::path& w) {
             EXPECT_EQ(readAll(w / "victim"), "a file outside OUT");
             EXPECT_TRUE(fs::is_symlink(w / "out/arblex"));
             // An ELF file starts with the byte 0x7F and then the letters ELF, so the comparison
             // starts at index 1. A name without an extension gets `.kit` at its end.
             EXPECT_EQ(readAll(w / "out/arblex.kit").substr(1, 3), "ELF");
         }},
        {"aSymlinkedWebFolderIsNeverFollowed", true,
         [](const fs::path& w) {
             fs::create_directory(w / "site");
             // The first build left a real folder here, which has to go before a link can take its
             // name.
             fs::remove_all(w / "out/web");
             fs::create_directory_symlink(w / "site", w / "out/web");
             return "-o " + in(w, "out");
         },
         0, "out/web is not the kit's: left as it is, written as web.kit",
         [](const fs::path& w) {
             // A kit that followed the link would have put its page files into `site`. They have
             // to be in web.kit instead.
             EXPECT_TRUE(fs::is_empty(w / "site"));
             EXPECT_TRUE(fs::is_regular_file(w / "out/web.kit/issue-pack.js"));
         }},
        {"aSilentBuildKeepsTheMakersMusicWav", true,
         [](const fs::path& w) {
             // Without music.mod the build has no music of its own to write. The music.wav of the
             // first build is replaced by the maker's, so the kit has to see that the bytes are no
             // longer its own.
             fs::remove(w / "issue/music.mod");
             writeFile(w / "out/music.wav", "my recording");
             return "-o " + in(w, "out");
         },
         0, "", [](const fs::path& w) { EXPECT_EQ(readAll(w / "out/music.wav"), "my recording"); }},
        {"aSilentBuildDropsTheKitsOwnMusicWav", true,
         [](const fs::path& w) {
             // The counterpart of the row above: music.wav is still as the first build wrote it,
             // and left in place it would be music from an issue that has none now.
             fs::remove(w / "issue/music.mod");
             return "-o " + in(w, "out");
         },
         0, "", [](const fs::path& w) { EXPECT_FALSE(fs::exists(w / "out/music.wav")); }},
        {"outADanglingSymlink", false,
         [](const fs::path& w) {
             // An existence check follows links and finds nothing here, so OUT could pass for a
             // new folder. The row wants the link itself noticed and its target not created.
             fs::create_symlink(w / "nowhere", w / "dangling");
             return "-o " + in(w, "dangling");
         },
         1, "dangling is a symlink (to ",
         [](const fs::path& w) { EXPECT_FALSE(fs::exists(w / "nowhere")); }},
        {"aFailedBuildLeavesNoFolderMadeForOut", false,
         [](const fs::path& w) { return "-o " + in(w, "deep/er/out") + " --program /dev/null"; }, 1,
         "cannot read /dev/null: it is a character device, not a file",
         [](const fs::path& w) { EXPECT_FALSE(fs::exists(w / "deep")); }},
        {"outWithATrailingSlash", true,
         [](const fs::path& w) { return "-o " + in(w, "out") + "/"; }, 0, "",
         [](const fs::path& w) {
             // A path that ends in a slash has an empty last part, so a temporary name made from
             // it could land inside OUT. The shared check looks only beside OUT, hence this one.
             EXPECT_TRUE(noTemporaryFolder(w / "out"));
             EXPECT_TRUE(fs::is_regular_file(w / "out/.arblex-kit"));
         }},
        {"outAFile", false,
         [](const fs::path& w) {
             writeFile(w / "afile", "text");
             return "-o " + in(w, "afile");
         },
         1, "afile is a file, not a folder",
         [](const fs::path& w) { EXPECT_EQ(readAll(w / "afile"), "text"); }},
    };
    return cases;
}

// Each row gets a fresh work folder with a template issue; whether OUT exists beforehand is left
// to the row.
class KitOutputs : public ::testing::TestWithParam<OutputCase> {
  protected:
    void SetUp() override {
        work_ = makeTestFolder("outputs");
        writeTemplate(work_ / "issue");
    }
    // Used for the first build and for the one under test alike, so the two differ only in
    // `arguments`.
    KitRun build(const std::string& arguments) {
        return runShell(kitProgram() + " build " + (work_ / "issue").string() + " --page " +
                            pageFolder(work_ / "parts").string() + " " + arguments,
                        work_ / "parts");
    }
    fs::path work_;
};

TEST_P(KitOutputs, WhatTheMakerSees) {
    const OutputCase& c = GetParam();
    fs::create_directories(work_ / "parts");
    if (c.built) {
        // If this build fails the test stops, as the row's `prepare` would then change files that
        // are not there.
        ASSERT_EQ(build("-o " + (work_ / "out").string()).status, 0);
    }
    // `prepare` runs only now, after the first build, because rows with `built` set alter what
    // that build wrote.
    const KitRun run = build(c.prepare(work_));
    EXPECT_EQ(run.status, c.status) << run.err;
    // An empty mustSee is found at position 0, so such a row puts no condition on standard error.
    EXPECT_NE(run.err.find(c.mustSee), std::string::npos) << run.err;
    if (c.after) c.after(work_);
    // Holds for every row, whether the build was refused, failed or finished.
    EXPECT_TRUE(noTemporaryFolder(work_));
}

INSTANTIATE_TEST_SUITE_P(Kit, KitOutputs, ::testing::ValuesIn(outputCases()),
                         [](const auto& entry) { return std::string(entry.param.name); });

// Words on the terminal: the maker's bytes shown as \xNN, long ones cut.
struct WordsCase {
    const char* name;
    std::function<std::string(const fs::path&)> prepare;  // the kit's arguments
    // Part of what standard error has to hold, written in its escaped form: `\\x1B` here is four
    // visible characters, not the control byte.
    const char* mustSee;
};

void PrintTo(const WordsCase& c, std::ostream* os) {
    *os << c.name;
}

// Every row is input the kit has to refuse: the test expects status 1 from each.
const std::vector<WordsCase>& wordsCases() {
    static const std::vector<WordsCase> cases = {
        {"escapeSequencesInAKey",
         [](const fs::path& w) {
             // Raw, these sequences would set the terminal's title and clear its screen. The key
             // runs up to the colon, so both belong to the name that the message repeats.
             writeFile(w / "issue/issue.txt", "\x1b]0;PWNED\x07\x1b[2J: x\n");
             return "check " + (w / "issue").string();
         },
         "unknown key '\\x1B]0;PWNED\\x07\\x1B[2J'"},
        {"aNulByteInAKey",
         [](const fs::path& w) {
             // The length is given because a plain literal would end at the NUL: `na`, NUL, `me:
             // x` and the newline make 9 bytes.
             writeFile(w / "issue/issue.txt", std::string("na\0me: x\n", 9));
             return "check " + (w / "issue").string();
         },
         "unknown key 'na\\x00me'; the keys are"},
        {"aUtf16IssueTxt",
         [](const fs::path& w) {
             // FF FE is the byte order mark of little-endian UTF-16, followed by `n` and `a` at
             // two bytes each: 6 bytes, with the length given because of the zeros.
             writeFile(w / "issue/issue.txt", std::string("\xff\xfen\0a\0", 6));
             return "check " + (w / "issue").string();
         },
         "issue.txt:1:1: the file is UTF-16 text"},
        {"aLongArgumentToCheck",
         [](const fs::path&) { return "check " + std::string(100000, 'a'); },
         "aaaa ... (100000 bytes)"},
        {"aLongArgumentToNew", [](const fs::path&) { return "new " + std::string(100000, 'b'); },
         "bbbb ... (100000 bytes)"},
        {"aFolderUnderAFile",
         [](const fs::path& w) { return "check " + (w / "issue/titles.txt/x").string(); },
         "cannot open the folder "},
    };
    return cases;
}

// Only carries the parameter; the test body makes its own work folder.
class KitWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(KitWords, ShownAsTextNeverRaw) {
    const fs::path work = makeTestFolder("words");
    writeTemplate(work / "issue");
    // `prepare` is evaluated as part of the argument, so its files are written before the kit
    // starts.
    const KitRun run = runShell(kitProgram() + " " + GetParam().prepare(work), work);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(GetParam().mustSee), std::string::npos) << run.err.substr(0, 2000);
    // Bounds the whole message, so an argument of 100,000 bytes cannot come back in full.
    EXPECT_LT(run.err.size(), 2000u);
    // Allows the newline and 0x20 to 0x7E. Bytes from 0x80 up fail whether char is signed
    // (negative, so below 0x20) or unsigned (above 0x7F).
    for (char c : run.err) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
}

INSTANTIATE_TEST_SUITE_P(Kit, KitWords, ::testing::ValuesIn(wordsCases()),
                         [](const auto& entry) { return std::string(entry.param.name); });

// The test's folder is its owner's alone (0700): another user may not enter it.
TEST(KitWordsAsAnotherUser, AFolderItMayNotEnterIsSaidNotThrown) {
    // Only root can change to another user id, and setpriv is the tool that does it; lacking
    // either, the test is skipped.
    if (::getuid() != 0 || std::system("command -v setpriv >/dev/null") != 0) {
        GTEST_SKIP() << "needs root and setpriv to run the kit as another user";
    }
    const fs::path work = makeTestFolder("locked");
    writeTemplate(work / "issue");
    ::chmod(processTempFolder().c_str(), 0700);
    // The supplementary groups are cleared too, or the process would keep root's and not be a
    // plain outsider.
    const std::string asNobody =
        "setpriv --reuid=65534 --regid=65534 --clear-groups " + kitProgram();
    for (const std::string& command :
         {" check " + (work / "issue").string(), " new " + (work / "new").string(),
          " build " + (work / "issue").string() + " -o /tmp/x"}) {
        // Standard error is merged into standard output, so both checks below read one text.
        const KitRun run = runShell(asNobody + command + " 2>&1", work);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find("Permission denied"), std::string::npos) << command << run.out;
        // libstdc++ prints "terminate called ..." when an exception is not caught; the denial has
        // to come as the kit's own message.
        EXPECT_EQ(run.out.find("terminate"), std::string::npos) << run.out;
    }
}

// A kit-built page given as the generic one gives the same page, not a second pack.
TEST(KitPage, AKitPageAsTheGenericOneIsTheSamePage) {
    IssuePack pack;
    pack.name = "Name\x1b[2J";
    pack.credits = "Art by us";
    // A page cut down to a title, a credit paragraph and the program's script.
    const std::string generic =
        "<head><title>ARBLEX</title>\n</head><p id=\"credit\">Font</p><script "
        "src=\"arblex.js\"></script>";
    const std::string once = issueIndexHtml(generic, pack);
    // Only the ESC byte goes; the `[2J` after it stays as harmless text in the title.
    EXPECT_NE(once.find("<title>Name[2J</title>"), std::string::npos) << once;
    EXPECT_NE(once.find("<meta name=\"arblex-issue-pack\""), std::string::npos) << once;
    // Feeds the result back in as the generic page and wants it unchanged byte for byte, so a
    // second pass may add nothing.
    EXPECT_EQ(issueIndexHtml(once, pack), once);
}

// A kit run from its build tree with no page built says what to run and
// where it looked. The page's folders are hidden under empty tmpfs mounts in
// a namespace of the test's own.
TEST(KitPageMissing, ABuildTreesKitSaysToRunMakeWeb) {
    if (std::system("unshare -rm sh -c 'mount -t tmpfs tmpfs /mnt' 2>/dev/null") != 0) {
        GTEST_SKIP() << "no user namespaces to hide the page in";
    }
    const fs::path work = makeTestFolder("no-page");
    writeTemplate(work / "issue");
    std::string hide;
    for (const fs::path& page :
         {fs::path(ARBLEX_KIT_BUILD_PAGE_DIR), fs::path(ARBLEX_KIT_SHARE_PAGE_DIR)}) {
        // A folder that does not exist needs no hiding, and mounting on it would fail. Each mount
        // ends in `&&`, so the kit runs only once all of them worked; with nothing to hide, the
        // string is empty and the kit runs at once.
        if (fs::is_directory(page)) hide += "mount -t tmpfs tmpfs '" + page.string() + "' && ";
    }
    // No `--page` is given, so the kit has to look in its own folders. The single quotes around
    // the paths sit inside the double quotes of `sh -c`.
    const KitRun run =
        runShell("unshare -rm sh -c \"" + hide + kitProgram() + " build " +
                     (work / "issue").string() + " -o " + (work / "out").string() + "\"",
                 work);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("arblex-kit: the generic page is not in "), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(std::string(ARBLEX_KIT_BUILD_PAGE_DIR)), std::string::npos) << run.err;
    // The hint names the parent of the page's folder as the place to run make.
    EXPECT_NE(run.err.find("this kit runs from a build tree: run `make web` in " +
                           fs::path(ARBLEX_KIT_BUILD_PAGE_DIR).parent_path().string()),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(work / "out"));
}

// SAUCE fields are CP437: in the README (UTF-8) their letters stay, their
// control bytes go, so `cat README.txt` never runs the maker's sequences.
TEST(KitReadme, SauceFieldsAreCleaned) {
    const fs::path work = makeTestFolder("readme");
    writeTemplate(work / "issue");
    std::string art = readAll(work / "issue/articles/00.ans");
    // A SAUCE record is the last 128 bytes of the file: 5 bytes of id, 2 of version, then a title
    // of 35. In a file of 1000 bytes it starts at 872 and the title at 879.
    const size_t sauce = art.size() - 128;
    ASSERT_EQ(art.compare(sauce, 7, "SAUCE00"), 0);
    // The literal is split before `Caf` because C, a and f are hex digits and would be read as
    // part of `\x07`. Byte 0x82 is é in CP437.
    std::string title =
        "\x1b[2J\x1b]0;x\x07"
        "Caf\x82";
    // Padded from 14 bytes to the field's full 35, so the replacement keeps the length and the
    // fields behind it stay in place.
    title.resize(35, ' ');
    art.replace(sauce + 7, 35, title);
    writeFile(work / "issue/articles/00.ans", art);
    const KitRun run =
        runShell(kitProgram() + " build " + (work / "issue").string() + " -o " +
                     (work / "out").string() + " --page " + pageFolder(work).string(),
                 work);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string readme = readAll(work / "out/README.txt");
    // ESC and BEL are gone, the printable rest of both sequences stays, and 0x82 has become C3 A9,
    // the UTF-8 form of é.
    EXPECT_NE(readme.find("[2J]0;xCaf\xc3\xa9"), std::string::npos) << readme;
    // Searched for in the whole README, not just in the title.
    EXPECT_EQ(readme.find('\x1b'), std::string::npos);
    EXPECT_EQ(readme.find('\x07'), std::string::npos);
}

}  // namespace
}  // namespace arblex::kit
