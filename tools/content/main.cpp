// arblex-content: lets a writer proofread the compiled issue.
//   list        every article and screen: index, title, size, rows, block, offset
//   show N      the picture in 24-bit colour through the target palette
//   ans N       the compiled cells as .ans on standard output (for other renderers)
//   png N -o FILE [--scale K]
//               every row as the VGA shows it, in the target palette, as a PNG
// N is 0..12, menu or exit.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "about.h"
#include "ans_writer.h"
#include "command/command_line.h"
#include "content/article_table.h"
#include "content/storage_blocks.h"
#include "content/stored_screens.h"
#include "pc/cp437.h"
#include "pc/display_snapshot.h"
#include "picture/console_font.h"
#include "picture/text_picture.h"
#include "reader/palette.h"

namespace {

using namespace arblex;

constexpr int maxScale = 8;

// What each command needs to know of an article or a screen. The cells are pointed to, not owned,
// so the stored data must outlive this value.
struct Picture {
    std::string name;
    std::string title;
    const uint8_t* cells;
    int rows;
    ArticleLocation location;
};

// The title is taken as a field of titleLength characters, not up to a terminator, so any padding
// stays in it. The row count follows from the stored size.
Picture picture(int index) {
    ArticleEntry entry = articleEntry(index);
    return {std::to_string(index),
            std::string(reinterpret_cast<const char*>(entry.title), titleLength),
            articleData(entry.location), entry.size / rowBytes, entry.location};
}

// Screens have a fixed height and no title, so the location is all that tells them apart.
Picture screen(const char* name, const ArticleLocation& location) {
    return {name, "", articleData(location), screenRows, location};
}

std::optional<Picture> findPicture(const char* name) {
    if (std::strcmp(name, "menu") == 0) return screen("menu", menuScreenLocation);
    if (std::strcmp(name, "exit") == 0) return screen("exit", exitScreenLocation);
    char* end = nullptr;
    long index = std::strtol(name, &end, 10);
    // The whole argument must be a number in range: "3x" stops at the x, and an empty string
    // leaves end at its start. A number too large for long becomes LONG_MAX and fails the range
    // test.
    if (end == name || *end != '\0' || index < 0 || index >= articleCount) return std::nullopt;
    return picture(static_cast<int>(index));
}

void list() {
    std::printf("%-5s %-31s %6s %5s %5s %6s\n", "entry", "title", "size", "rows", "block",
                "offset");
    // Articles and screens go through the same format, so the columns stay aligned.
    auto print = [](const Picture& p) {
        std::printf("%-5s %-31s %6d %5d %5d %6d\n", p.name.c_str(), p.title.c_str(),
                    p.rows * rowBytes, p.rows, p.location.block, p.location.offset);
    };
    for (int i = 0; i < articleCount; ++i) print(picture(i));
    print(screen("menu", menuScreenLocation));
    print(screen("exit", exitScreenLocation));
}

void show(const Picture& p) {
    std::string out;
    for (int r = 0; r < p.rows; ++r) {
        // No attribute equals -1, so the first cell of each row sets its colours again. It has to,
        // because the previous row ended with a reset.
        int current = -1;
        for (int c = 0; c < screenColumns; ++c) {
            const uint8_t* cell = p.cells + r * rowBytes + c * 2;
            if (cell[1] != current) {
                current = cell[1];
                // The low four bits pick the foreground and the high four the background: 1Fh
                // gives colours 15 and 1.
                uint32_t fg = dacColour(targetPalette.bytes, dacEntryOfColour(current & 15));
                // Bit 7 is a bright background, as every host shows it.
                uint32_t bg = dacColour(targetPalette.bytes, dacEntryOfColour(current >> 4));
                char sgr[64];
                // Each colour is split as 0xRRGGBB, so 0x55AAFF prints as 85;170;255. The longest
                // sequence has 36 characters and fits the buffer.
                std::snprintf(sgr, sizeof sgr, "\x1b[38;2;%u;%u;%u;48;2;%u;%u;%um", fg >> 16,
                              fg >> 8 & 255, fg & 255, bg >> 16, bg >> 8 & 255, bg & 255);
                out += sgr;
            }
            out += cp437Utf8(cell[0]);
        }
        // Resetting before the line end keeps the last background from spilling over the rest of
        // the terminal's line.
        out += "\x1b[0m\n";
    }
    // The result is not looked at here; main ends with finishOutput, which finds a failed write
    // through the stream's error flag.
    std::fwrite(out.data(), 1, out.size(), stdout);
}

void writeAns(const Picture& p) {
    // The length is given in bytes, rows times rowBytes, because the writer derives the SAUCE
    // height from it.
    std::string out = ansc::writeAnsPicture({p.cells, static_cast<size_t>(p.rows) * rowBytes},
                                            "ARBLEX " + p.name);
    std::fwrite(out.data(), 1, out.size(), stdout);
}

// What did not reach standard output (a full disk, a closed pipe) is a failure.
int finishOutput() {
    // Short output may still sit in the buffer, so the flush is what brings a late failure to
    // light; ferror also catches one from an earlier write.
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
    std::fprintf(stderr, "arblex-content: cannot write standard output: %s\n",
                 std::strerror(errno));
    return 1;
}

std::string usageText() {
    return "usage: arblex-content list | show N | ans N | png N -o FILE [--scale K]\n"
           "       N: 0.." +
           std::to_string(articleCount - 1) + ", menu, exit; FILE: - for standard output; K: 1.." +
           std::to_string(maxScale) + "\n";
}

// A wrong command line: what is wrong, then the usage; status 2.
int wrongArguments(const std::string& why) {
    std::fprintf(stderr, "arblex-content: %s\n%s", why.c_str(), usageText().c_str());
    return 2;
}

// png N -o FILE [--scale K], options in any order after N.
int writePicture(const Picture& p, int argc, char** argv) {
    // Stays null until -o is seen, which is how a missing -o is noticed after the loop.
    const char* path = nullptr;
    int scale = 1;
    // Options start at 3, after the program, the command and N. A repeated option is accepted and
    // its last value wins.
    for (int i = 3; i < argc; ++i) {
        const bool valued = std::strcmp(argv[i], "-o") == 0 || std::strcmp(argv[i], "--scale") == 0;
        // Checked before either branch steps to the next argument, so argv[++i] below stays within
        // argc.
        if (valued && i + 1 >= argc) return wrongArguments(std::string(argv[i]) + " needs a value");
        if (std::strcmp(argv[i], "-o") == 0) {
            path = argv[++i];
        } else if (std::strcmp(argv[i], "--scale") == 0) {
            char* end = nullptr;
            long k = std::strtol(argv[++i], &end, 10);
            // argv[i] is now the value, not the option. The test refuses "2x", an empty string,
            // and anything outside 1 to maxScale before the narrowing to int.
            if (end == argv[i] || *end != '\0' || k < 1 || k > maxScale) {
                return wrongArguments("--scale " + shownArgument(argv[i]) + ": K is 1.." +
                                      std::to_string(maxScale));
            }
            scale = static_cast<int>(k);
        } else {
            return wrongArguments(unknownArgument(argv[i]));
        }
    }
    if (!path) return wrongArguments("png needs -o FILE");
    std::string error;
    std::optional<VgaFont> font = loadVgaFont(error);
    // Without a font the picture is not attempted; both steps report through the same error
    // string.
    if (!font ||
        !writeTextPicture(path, *font, p.cells, p.rows, targetPalette.bytes, scale, error)) {
        std::fprintf(stderr, "arblex-content: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (versionAsked(argc, argv)) return writeVersion("arblex-content");
    // Help is recognised only as the sole argument; followed by anything else, --help falls
    // through to the unknown argument message.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
        return writeStandardOutput("arblex-content", usageText() + fontNotice);
    if (argc < 2) return wrongArguments("a command is needed");
    const std::string command = argv[1];
    // Names are checked before the table is built, and the last else below relies on it: what is
    // neither list, png nor show must be ans.
    if (command != "list" && command != "show" && command != "ans" && command != "png") {
        return wrongArguments(command.starts_with('-')
                                  ? unknownArgument(command)
                                  : "unknown command " + shownArgument(command));
    }
    // Has to come before list and findPicture, which read the article entries.
    buildArticleTable();
    // Handled before N is asked for, since list takes no further argument.
    if (command == "list") {
        if (argc > 2) return wrongArguments(unknownArgument(argv[2]));
        list();
        return finishOutput();
    }
    if (argc < 3) return wrongArguments(command + " needs N");
    std::optional<Picture> p = findPicture(argv[2]);
    if (!p) {
        return wrongArguments("no picture " + shownArgument(argv[2]) + " (N is 0.." +
                              std::to_string(articleCount - 1) + ", menu or exit)");
    }
    // Branches off before the check for extra arguments because png has options of its own. It
    // also returns its own status, without passing through finishOutput.
    if (command == "png") return writePicture(*p, argc, argv);
    if (argc > 3) return wrongArguments(unknownArgument(argv[3]));
    if (command == "show") {
        show(*p);
    } else {
        writeAns(*p);
    }
    return finishOutput();
}
