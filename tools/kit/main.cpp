// arblex-kit: makes a new issue from a folder of ANSI art and a module.
//   arblex-kit new DIR            a complete template issue to start from
//   arblex-kit new DIR --from F   the same, with the pieces of folder F in it
//   arblex-kit check DIR          every problem at once, as FILE:ROW:COLUMN
//   arblex-kit build DIR -o OUT   the issue as a program, a page, pictures, WAV
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "about.h"
#include "command/command_line.h"
#include "issue_folder.h"
#include "issue_output.h"
#include "pieces_folder.h"
#include "template_files.h"

namespace {

namespace fs = std::filesystem;
using namespace arblex;
using namespace arblex::kit;

const char* const usage =
    "usage: arblex-kit new DIR [--from FOLDER]\n"
    "       arblex-kit check DIR\n"
    "       arblex-kit build DIR -o OUT [--program FILE] [--page DIR]\n"
    "       arblex-kit --help | --version\n"
    "       arblex-kit COMMAND --help\n";

const char* const mainHelp =
    "arblex-kit makes a new issue of ARBLEX from a folder of ANSI art and a module.\n\n"
    "  new DIR     writes a complete, working template issue into DIR\n"
    "  new DIR --from FOLDER\n"
    "              the same, with up to 13 pieces of art from FOLDER in it\n"
    "  check DIR   reports every problem in DIR as FILE:ROW:COLUMN: message\n"
    "  build DIR -o OUT\n"
    "              checks DIR, then writes the issue into OUT\n\n"
    "The folder: issue.txt (name, startup-line-1, startup-line-2, credits),\n"
    "titles.txt (13 titles), articles/00 .. 12, screens/menu and screens/exit\n"
    "(each .ans, .asc, .bin or .xb), and music.mod (leave it out for a silent\n"
    "issue).\n"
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
    "usage: arblex-kit build DIR -o OUT [--program FILE] [--page DIR]\n\n"
    "Checks DIR, then writes into OUT:\n"
    "  arblex       the issue for a terminal or a window; runs when copied alone\n"
    "  web/         the issue as a web page (index.html), openable from disk\n"
    "  pictures/    a PNG of every article and of the two screens\n"
    "  music.wav    the module as the music engine plays it\n"
    "  README.txt   what each file is, the keys and the credits\n"
    "The same folder always gives the same bytes. --program names the generic\n"
    "arblex to start from (default: the one beside arblex-kit), --page the\n"
    "folder of the generic page (default: the installed one).\n";

int wrongArguments(const char* why) {
    std::fprintf(stderr, "arblex-kit: %s\n%s", why, usage);
    return 2;
}

bool helpAsked(int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    }
    return false;
}

fs::path kitDirectory() {
    std::error_code failed;
    fs::path self = fs::read_symlink("/proc/self/exe", failed);
    return failed ? fs::path(".") : self.parent_path();
}

fs::path firstWith(const std::vector<fs::path>& candidates, const char* file) {
    for (const fs::path& candidate : candidates) {
        if (fs::is_regular_file(candidate / file)) return candidate;
    }
    return {};
}

int makeTemplate(const fs::path& dir, const fs::path& pieces) {
    std::error_code failed;
    if (fs::exists(dir) && !(fs::is_directory(dir) && fs::is_empty(dir))) {
        std::fprintf(stderr, "arblex-kit: %s exists and is not an empty folder\n", dir.c_str());
        return 1;
    }
    if (std::string why; !pieces.empty() && piecesIn(pieces, why).empty()) {
        std::fprintf(stderr, "arblex-kit: %s\n", why.c_str());
        return 1;
    }
    for (size_t i = 0; i < templateFileCount; ++i) {
        const fs::path path = dir / templateFiles[i].name;
        fs::create_directories(path.parent_path(), failed);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(templateFiles[i].bytes),
                  static_cast<std::streamsize>(templateFiles[i].size));
        if (failed || !out.flush()) {
            std::fprintf(stderr, "arblex-kit: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (!pieces.empty()) {
        const PiecesResult placed = placePieces(dir, pieces);
        for (const std::string& note : placed.notes)
            std::fprintf(stderr, "arblex-kit: %s\n", note.c_str());
        if (!placed.error.empty()) {
            std::fprintf(stderr, "arblex-kit: %s\n", placed.error.c_str());
            return 1;
        }
        for (const std::string& line : placed.placed) std::printf("  %s\n", line.c_str());
        std::printf(
            "%zu pieces and the template's screens and music are in %s: check it, then "
            "arblex-kit build %s -o OUT\n",
            placed.placed.size(), dir.c_str(), dir.c_str());
        return 0;
    }
    std::printf("A template issue is in %s: edit it, then arblex-kit build %s -o OUT\n",
                dir.c_str(), dir.c_str());
    return 0;
}

// Prints every problem; the number of errors among them.
int report(const fs::path& dir, const IssueFolder& issue) {
    int errors = 0;
    for (const Problem& problem : issue.problems) {
        std::fprintf(stderr, "%s\n", describeProblem(dir, problem).c_str());
        errors += problem.warning ? 0 : 1;
    }
    return errors;
}

int checkFolder(const fs::path& dir) {
    if (!fs::is_directory(dir)) {
        std::fprintf(stderr, "arblex-kit: %s is not a folder\n", dir.c_str());
        return 1;
    }
    const IssueFolder issue = readIssueFolder(dir);
    const int errors = report(dir, issue);
    if (errors > 0) {
        std::fprintf(stderr, "arblex-kit: %d problem%s; nothing is built until they are mended\n",
                     errors, errors == 1 ? "" : "s");
        return 1;
    }
    std::printf("%s: ready to build%s\n", dir.c_str(),
                issue.problems.empty() ? "" : " (see the warnings)");
    if (issue.pack.ice) {
        std::printf("%s: uses iCE colours (attribute bit 7 is a bright background)\n", dir.c_str());
    }
    return 0;
}

int buildFolder(int argc, char** argv) {
    fs::path dir, out;
    GenericParts parts;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "-o" || arg == "--program" || arg == "--page") && i + 1 < argc) {
            (arg == "-o" ? out : arg == "--program" ? parts.program : parts.page) = argv[++i];
        } else if (arg[0] != '-' && dir.empty()) {
            dir = arg;
        } else {
            return wrongArguments(unknownArgument(arg).c_str());
        }
    }
    if (dir.empty() || out.empty()) return wrongArguments("build needs DIR and -o OUT");
    const fs::path kit = kitDirectory();
    if (parts.program.empty()) parts.program = kit / "arblex";
    if (parts.page.empty()) {
        parts.page = firstWith(
            {kit / "../share/arblex/web", ARBLEX_KIT_SHARE_PAGE_DIR, ARBLEX_KIT_BUILD_PAGE_DIR},
            "index.html");
    }
    if (!fs::is_regular_file(parts.program)) {
        std::fprintf(stderr, "arblex-kit: no generic program at %s (name one with --program)\n",
                     parts.program.c_str());
        return 1;
    }
    if (parts.page.empty()) {
        std::fprintf(stderr,
                     "arblex-kit: the generic page is not installed (name its folder "
                     "with --page)\n");
        return 1;
    }
    if (!fs::is_directory(dir)) {
        std::fprintf(stderr, "arblex-kit: %s is not a folder\n", dir.c_str());
        return 1;
    }
    const IssueFolder issue = readIssueFolder(dir);
    if (int errors = report(dir, issue); errors > 0) {
        std::fprintf(stderr, "arblex-kit: %d problem%s; nothing is built\n", errors,
                     errors == 1 ? "" : "s");
        return 1;
    }
    if (std::string error = writeIssue(issue, dir, parts, out); !error.empty()) {
        std::fprintf(stderr, "arblex-kit: %s\n", error.c_str());
        return 1;
    }
    std::printf("The issue is in %s: %s/arblex, %s/web/index.html\n", out.c_str(), out.c_str(),
                out.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return wrongArguments("a command is needed");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h")
        return writeStandardOutput("arblex-kit", std::string(mainHelp) + "\n" + fontNotice);
    if (command == "--version") {
        return writeStandardOutput("arblex-kit", std::string("arblex-kit ") + arblexVersion +
                                                     "\nwrites issue packs of version " +
                                                     std::to_string(packVersion) + "\n");
    }
    const char* help = command == "new"     ? newHelp
                       : command == "check" ? checkHelp
                       : command == "build" ? buildHelp
                                            : nullptr;
    if (help == nullptr) {
        return wrongArguments((command.starts_with('-')
                                   ? unknownArgument(command)
                                   : "unknown command " + shownArgument(command))
                                  .c_str());
    }
    if (helpAsked(argc, argv)) return writeStandardOutput("arblex-kit", help);
    if (command == "build") return buildFolder(argc, argv);
    if (command == "new" && argc == 5 && std::strcmp(argv[3], "--from") == 0) {
        return makeTemplate(argv[2], argv[4]);
    }
    if (argc > 3)
        return wrongArguments(
            (command + " takes one folder, not " + shownArgument(argv[3])).c_str());
    if (argc != 3) return wrongArguments((command + " takes one folder").c_str());
    return command == "new" ? makeTemplate(argv[2], {}) : checkFolder(argv[2]);
}
