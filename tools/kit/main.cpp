// arblex-kit: makes a new issue from a folder of ANSI art and a module.
//   arblex-kit new DIR            a complete template issue to start from
//   arblex-kit new DIR --from F   the same, with the pieces of folder F in it
//   arblex-kit check DIR          every problem at once, as FILE:ROW:COLUMN
//   arblex-kit build DIR -o OUT   the issue as a program, a page, pictures, WAV
//   arblex-kit run DIR            the folder's issue shown at once, nothing written
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "about.h"
#include "command/command_line.h"
#include "issue_folder.h"
#include "issue_output.h"
#include "kit_input.h"
#include "output_folder.h"
#include "pieces_folder.h"
#include "template_files.h"

namespace {

namespace fs = std::filesystem;
using namespace arblex;
using namespace arblex::kit;

// Printed after the reason for wrong arguments, on standard error; the longer help texts below go
// to standard output when asked for.
const char* const usage =
    "usage: arblex-kit new DIR [--from FOLDER]\n"
    "       arblex-kit check DIR\n"
    "       arblex-kit build DIR -o OUT [--force] [--program FILE] [--page DIR]\n"
    "       arblex-kit run DIR [ARBLEX OPTIONS]\n"
    "       arblex-kit --help | --version\n"
    "       arblex-kit COMMAND --help\n";

const char* const mainHelp =
    "arblex-kit makes a new issue of ARBLEX from a folder of ANSI art and a module.\n\n"
    "  new DIR     writes a complete, working template issue into DIR\n"
    "  new DIR --from FOLDER\n"
    "              the same, with up to 13 pieces of art from FOLDER in it\n"
    "  check DIR   reports every problem in DIR as FILE:ROW:COLUMN: message\n"
    "  build DIR -o OUT\n"
    "              checks DIR, then writes the issue into OUT\n"
    "  run DIR     checks DIR, then shows its issue as arblex does, writing nothing\n\n"
    "The folder: issue.txt (name, startup-line-1, startup-line-2, credits),\n"
    "titles.txt (13 titles), articles/00 .. 12, screens/menu and screens/exit\n"
    "(each .ans, .asc, .bin or .xb), and music.mod or the only .mod file (leave\n"
    "it out for a silent issue).\n"
    "See each command's --help.\n";

const char* const newHelp =
    "usage: arblex-kit new DIR [--from FOLDER]\n\n"
    "Writes a template issue into DIR (which must not exist, or be empty):\n"
    "issue.txt, titles.txt, articles/00.ans .. 12.ans, screens/menu.ans,\n"
    "screens/exit.ans and music.mod. Its placeholders say what goes where; it\n"
    "builds as it is.\n\n"
    "--from FOLDER puts the pieces of art in FOLDER (files ending in .ans, .asc,\n"
    ".bin or .xb; the first 13 in name order) in place of the template's\n"
    "articles, and titles.txt from their SAUCE titles, else their file names.\n"
    "The template's screens and music stay.\n";

const char* const checkHelp =
    "usage: arblex-kit check DIR\n\n"
    "Reads DIR as the build reads it and reports every problem at once, one a\n"
    "line, as DIR/FILE:ROW:COLUMN: what is wrong and what is allowed (rows and\n"
    "columns count from 1). The art is read as DOS and the scene's viewers\n"
    "show it; what the reader reads its own way is a warning: UTF-8 mapped to\n"
    "code page 437, 80 columns then a line end (a blank row follows, as on\n"
    "DOS), text past column 80 without SAUCE, colours outside the 16, blink\n"
    "without iCE colours, sequences it skips, an article padded to 22 rows.\n"
    "Text under 3:1 contrast on its background at the default palette is a\n"
    "warning too. Exit status 0 when the issue can be built (warnings or not),\n"
    "1 when it cannot, 2 on wrong arguments.\n";

const char* const buildHelp =
    "usage: arblex-kit build DIR -o OUT [--force] [--program FILE] [--page DIR]\n\n"
    "Checks DIR, then writes into OUT (a new folder, or one the kit made):\n"
    "  arblex       the issue for a terminal or a window; runs when copied alone\n"
    "  web/         the issue as a web page (index.html), openable from disk\n"
    "  pictures/    a PNG of every article and of the two screens\n"
    "  music.wav    the module as the music engine plays it\n"
    "  README.txt   what each file is, the keys and the credits\n"
    "The same folder always gives the same bytes. --program names the generic\n"
    "arblex to start from (default: the one beside arblex-kit), --page the\n"
    "folder of the generic page (default: the installed one). The issue is written\n"
    "beside OUT first and put in place at the end: a failed or stopped build leaves\n"
    "OUT as it was. Files in OUT that are not the kit's are kept; one that has a\n"
    "name the kit writes stays, and the kit's is written beside it as NAME.kit.EXT.\n"
    "--force builds into a folder the kit did not make, keeping its files.\n";

const char* const runHelp =
    "usage: arblex-kit run DIR [ARBLEX OPTIONS]\n\n"
    "Checks DIR as check does, then shows its issue in this terminal or a window,\n"
    "as arblex picks (--terminal, --window and arblex's other options choose),\n"
    "straight from the folder: nothing is written.\n";

// Status 2 is kept for a command line that cannot be understood; problems met while carrying out a
// command give 1 through failure().
int wrongArguments(const std::string& why) {
    std::fprintf(stderr, "arblex-kit: %s\n%s", why.c_str(), usage);
    return 2;
}

// Prints and returns 1, so a command can end with `return failure(...)`. The text gets its line
// end here, so `why` should not bring one.
int failure(const std::string& why) {
    std::fprintf(stderr, "arblex-kit: %s\n", why.c_str());
    return 1;
}

// Starts at 2 because argv[1] is the command. The option counts at any place after it, so `run DIR
// --help` shows the kit's help and is not passed on to arblex.
bool helpAsked(int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    }
    return false;
}

// The link in /proc names the running program itself, so its neighbours are found even when the
// kit was started through PATH or a symlink. If the link cannot be read, the current directory
// stands in.
fs::path kitDirectory() {
    std::error_code failed;
    fs::path self = fs::read_symlink("/proc/self/exe", failed);
    return failed ? fs::path(".") : self.parent_path();
}

// The error_code form does not throw: a path that is missing or cannot be reached is simply no
// folder, and notAFolder then works out the reason for the message.
bool isFolder(const fs::path& path) {
    std::error_code failed;
    return fs::is_directory(path, failed);
}

// Asks again with stat, which follows symlinks, so a link to a file is described as a file. When
// stat itself fails, its reason is the message.
std::string notAFolder(const fs::path& dir) {
    struct stat status {};
    if (::stat(dir.c_str(), &status) != 0) {
        return "cannot open the folder " + shownArgument(dir.string()) + ": " +
               std::strerror(errno);
    }
    return shownArgument(dir.string()) + " is " + fileKind(status.st_mode) + ", not a folder";
}

// The generic page: installed beside the kit, in the prefix it was built
// for, or (a kit run from its build tree) where `make web` puts it.
std::string findPage(fs::path& page) {
    const fs::path kit = kitDirectory();
    // The order decides: the first folder that holds an index.html wins. The first candidate is
    // relative to the kit, so a kit in /usr/bin looks in /usr/share/arblex/web, and a moved
    // installation still finds its own page. The path is normalised so that the message shows no
    // "..".
    const std::vector<fs::path> candidates = {(kit / "../share/arblex/web").lexically_normal(),
                                              ARBLEX_KIT_SHARE_PAGE_DIR, ARBLEX_KIT_BUILD_PAGE_DIR};
    std::string looked;
    for (const fs::path& candidate : candidates) {
        std::error_code failed;
        if (fs::is_regular_file(candidate / "index.html", failed)) {
            page = candidate;
            return {};
        }
        // Collects the places tried, with commas between them, for the message if none of them
        // fits.
        looked += (looked.empty() ? "" : ", ") + shownArgument(candidate.string());
    }
    std::error_code failed;
    // A CMakeCache.txt beside the program marks a build tree, where the advice is to build the
    // page; elsewhere only --page helps.
    const bool buildTree = fs::exists(kit / "CMakeCache.txt", failed);
    return std::string("the generic page is not in ") + looked + "; " +
           (buildTree
                ? "this kit runs from a build tree: run `make web` in " +
                      shownArgument(fs::path(ARBLEX_KIT_BUILD_PAGE_DIR).parent_path().string()) +
                      " to build it, or name a page's folder with --page"
                : "name the page's folder with --page");
}

// Writes the template first and puts the pieces in afterwards, so the files the pieces do not
// replace remain the template's. An empty `pieces` means plain `new`. Each error returns before
// commit, which has to come last.
int makeTemplate(const fs::path& dir, const fs::path& pieces) {
    // Looks for pieces before the output folder is prepared, so a FOLDER without any art fails
    // before anything is set up for DIR.
    if (std::string why; !pieces.empty() && piecesIn(pieces, why).empty()) return failure(why);
    OutputFolder folder;
    if (std::string error = folder.prepareNew(dir); !error.empty()) return failure(error);
    for (size_t i = 0; i < templateFileCount; ++i) {
        const std::span<const uint8_t> bytes(templateFiles[i].bytes, templateFiles[i].size);
        if (std::string error = folder.write(templateFiles[i].name, bytes); !error.empty()) {
            return failure(error);
        }
    }
    PiecesResult placed;
    if (!pieces.empty()) {
        placed = placePieces(folder.pathFor(""), pieces);
        // failure() is used only to print here: its status is dropped, and a note does not stop
        // the command. Only `placed.error` does.
        for (const std::string& note : placed.notes) failure(folder.named(note));
        if (!placed.error.empty()) return failure(folder.named(placed.error));
    }
    std::vector<std::string> notes;
    if (std::string error = folder.commit(notes); !error.empty()) return failure(error);
    const std::string shown = shownArgument(dir.string());
    if (!pieces.empty()) {
        // Printed after commit succeeded, so the list of placed pieces does not appear for a
        // folder that was not put in place.
        for (const std::string& line : placed.placed) std::printf("  %s\n", line.c_str());
        std::printf(
            "%zu pieces and the template's screens and music are in %s: check it, then "
            "arblex-kit build %s -o OUT\n",
            placed.placed.size(), shown.c_str(), shown.c_str());
        return 0;
    }
    std::printf("A template issue is in %s: edit it, then arblex-kit build %s -o OUT\n",
                shown.c_str(), shown.c_str());
    return 0;
}

// Prints every problem; the number of errors among them.
int report(const fs::path& dir, const IssueFolder& issue) {
    // Warnings are printed like errors but add nothing to the count, so a result of 0 means that
    // the issue can be built even if lines were printed.
    int errors = 0;
    for (const Problem& problem : issue.problems) {
        // The whole line goes through printableText, because it can carry names and text taken
        // from the maker's folder.
        std::fprintf(stderr, "%s\n", printableText(describeProblem(dir, problem)).c_str());
        errors += problem.warning ? 0 : 1;
    }
    return errors;
}

// Ends with 0 when there are only warnings and with 1 on any error. The problems go to standard
// error and the closing line to standard output, so the two can be separated.
int checkFolder(const fs::path& dir) {
    if (!isFolder(dir)) return failure(notAFolder(dir));
    const IssueFolder issue = readIssueFolder(dir);
    const int errors = report(dir, issue);
    if (errors > 0) {
        return failure(std::to_string(errors) + (errors == 1 ? " problem" : " problems") +
                       "; nothing is built until they are mended");
    }
    std::printf("%s: ready to build%s\n", shownArgument(dir.string()).c_str(),
                issue.problems.empty() ? "" : " (see the warnings)");
    if (issue.pack.ice) {
        std::printf("%s: uses iCE colours (attribute bit 7 is a bright background)\n", dir.c_str());
    }
    return 0;
}

// Settles the arguments and the generic parts first, then prepares the output, reads and checks
// the issue, writes it and commits. Each step returns on its first failure, so commit is reached
// only when every file was written.
int buildFolder(int argc, char** argv) {
    fs::path dir, out;
    GenericParts parts;
    bool force = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option at the very end has no value, fails this test and falls through to the unknown
        // argument branch. When an option is repeated, the last value wins.
        if ((arg == "-o" || arg == "--program" || arg == "--page") && i + 1 < argc) {
            (arg == "-o" ? out : arg == "--program" ? parts.program : parts.page) = argv[++i];
        } else if (arg == "--force") {
            // Options may stand before or after DIR, since the loop goes by what an argument looks
            // like and not by its place.
            force = true;
        } else if (!arg.empty() && arg[0] != '-' && dir.empty()) {
            // Taken only while `dir` is empty, so a second folder is refused instead of replacing
            // the first.
            dir = arg;
        } else {
            return wrongArguments(unknownArgument(arg));
        }
    }
    if (dir.empty() || out.empty()) return wrongArguments("build needs DIR and -o OUT");
    // The defaults are looked up only for what was not named, so a build with --page works even
    // where no generic page is installed.
    if (parts.program.empty()) parts.program = kitDirectory() / "arblex";
    if (parts.page.empty()) {
        if (std::string error = findPage(parts.page); !error.empty()) return failure(error);
    }
    if (!isFolder(dir)) return failure(notAFolder(dir));
    OutputFolder folder;
    // Comes before the issue is read, so an OUT that cannot be used is reported without first
    // checking all the art. It is given DIR as well as OUT.
    if (std::string error = folder.prepareBuild(dir, out, force); !error.empty()) {
        return failure(error);
    }
    const IssueFolder issue = readIssueFolder(dir);
    // Errors end the build before writeIssue is called, so it gets only an issue that passed the
    // check; warnings let the build go on.
    if (int errors = report(dir, issue); errors > 0) {
        return failure(std::to_string(errors) + (errors == 1 ? " problem" : " problems") +
                       "; nothing is built");
    }
    std::vector<std::string> notes;
    std::string error = writeIssue(issue, parts, folder);
    // One error string serves both steps: commit is skipped when writing failed, and whichever
    // step failed gives the message.
    if (error.empty()) error = folder.commit(notes);
    if (!error.empty()) return failure(error);
    for (const std::string& note : notes) std::fprintf(stderr, "arblex-kit: %s\n", note.c_str());
    const std::string shown = shownArgument(out.string());
    std::printf("The issue is in %s: %s/arblex, %s/web/index.html\n", shown.c_str(), shown.c_str(),
                shown.c_str());
    return 0;
}

// The folder's issue in the generic program, straight from memory: the
// program and the pack go into an anonymous file that is then run.
int runFolder(int argc, char** argv) {
    // Checks the issue, builds the program with its pack in memory, copies that into an anonymous
    // file and replaces this process with it. On success it does not return, so the exit status
    // seen by the shell is then arblex's own.
    if (argc < 3) return wrongArguments("run needs DIR");
    const fs::path dir = argv[2];
    if (!isFolder(dir)) return failure(notAFolder(dir));
    const IssueFolder issue = readIssueFolder(dir);
    if (int errors = report(dir, issue); errors > 0) {
        return failure(std::to_string(errors) + (errors == 1 ? " problem" : " problems") +
                       "; the issue cannot be shown until they are mended");
    }
    std::string error;
    std::vector<uint8_t> image;
    // Uses the arblex beside the kit; unlike build, this command has no option of its own to name
    // another one.
    if (!carrierImage(kitDirectory() / "arblex", encodePack(issue.pack), image, error)) {
        return failure(error);
    }
    // The descriptor closes itself when the new program starts, so arblex does not inherit it. The
    // running program keeps its own hold on the file.
    const int fd = ::memfd_create("arblex-kit-run", MFD_CLOEXEC);
    if (fd < 0)
        return failure(std::string("cannot hold the issue in memory: ") + std::strerror(errno));
    // write may take only part of a large image, so the loop goes on from `done` until all of it
    // is in the file.
    for (size_t done = 0; done < image.size();) {
        const ssize_t wrote = ::write(fd, image.data() + done, image.size() - done);
        if (wrote <= 0)
            return failure(std::string("cannot hold the issue in memory: ") + std::strerror(errno));
        done += static_cast<size_t>(wrote);
    }
    // The new program sees "arblex" as its name and then everything after DIR: `run DIR --window`
    // gives it arblex, --window. The list must end in a null pointer.
    std::vector<char*> arguments = {const_cast<char*>("arblex")};
    for (int i = 3; i < argc; ++i) arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    // Replacing the process throws away what stdio still holds in its buffers, so standard output
    // is flushed first.
    std::fflush(stdout);
    ::fexecve(fd, arguments.data(), environ);
    // Reached only when the start failed, so no test of the return value is needed.
    return failure(std::string("cannot start the issue: ") + std::strerror(errno));
}

// Picks the command in a fixed order: the kit's own options, then whether the command is known,
// then its --help, and only then its arguments.
int runCommand(int argc, char** argv) {
    if (argc < 2) return wrongArguments("a command is needed");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h")
        return writeStandardOutput("arblex-kit", std::string(mainHelp) + "\n" + fontNotice);
    if (command == "--version") {
        return writeStandardOutput("arblex-kit", std::string("arblex-kit ") + arblexVersion +
                                                     "\nwrites issue packs of version " +
                                                     std::to_string(packVersion) + "\n");
    }
    // The help text also serves as the table of known commands: null means the name is unknown. A
    // new command needs an entry here as well as its call below.
    const char* help = command == "new"     ? newHelp
                       : command == "check" ? checkHelp
                       : command == "build" ? buildHelp
                       : command == "run"   ? runHelp
                                            : nullptr;
    if (help == nullptr) {
        // A leading '-' is reported as a bad argument, anything else as an unknown command.
        return wrongArguments(command.starts_with('-')
                                  ? unknownArgument(command)
                                  : "unknown command " + shownArgument(command));
    }
    // Comes before any command checks its arguments, so `build --help` works without DIR and -o.
    if (helpAsked(argc, argv)) return writeStandardOutput("arblex-kit", help);
    if (command == "build") return buildFolder(argc, argv);
    if (command == "run") return runFolder(argc, argv);
    // --from is recognised only in this exact form, with DIR before it and one FOLDER after it.
    // Any other order falls through to the one-folder messages below.
    if (command == "new" && argc == 5 && std::strcmp(argv[3], "--from") == 0) {
        return makeTemplate(argv[2], argv[4]);
    }
    if (argc > 3)
        return wrongArguments(command + " takes one folder, not " + shownArgument(argv[3]));
    // With more than three arguments handled above, this is the case where DIR was left out.
    if (argc != 3) return wrongArguments(command + " takes one folder");
    // Only new and check are left at this point, so anything that is not new is check.
    return command == "new" ? makeTemplate(argv[2], {}) : checkFolder(argv[2]);
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before any command runs, so that a stop signal during the work is noted and can be
    // acted on at the end.
    catchStopSignals();
    int status = 1;
    // Standard exceptions, such as those the filesystem calls without an error_code can throw,
    // become a message and status 1.
    try {
        status = runCommand(argc, argv);
    } catch (const std::exception& error) {
        // Nothing should reach here; if something does, it is said, not a crash.
        status = failure(shownArgument(error.what()));
    }
    // A build stopped by a signal ends as the signal would have ended it; one
    // that finished before the signal was seen is whole, and says so.
    if (status != 0) endByStopSignal();
    return status;
}
