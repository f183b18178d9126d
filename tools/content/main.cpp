// arblex-content: lets a writer proofread the compiled issue.
//   list        every article and screen: index, title, size, rows, block, offset
//   show N      the picture in 24-bit colour through the target palette
//   ans N       the compiled cells as .ans on standard output (for other renderers)
// N is 0..12, menu or exit.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "ans_writer.h"
#include "content/article_table.h"
#include "content/storage_blocks.h"
#include "content/stored_screens.h"
#include "pc/cp437.h"
#include "pc/display_snapshot.h"
#include "reader/palette.h"

namespace {

using namespace arblex;

struct Picture {
    std::string name;
    std::string title;
    const uint8_t* cells;
    int rows;
    ArticleLocation location;
};

Picture picture(int index) {
    ArticleEntry entry = articleEntry(index);
    return {std::to_string(index),
            std::string(reinterpret_cast<const char*>(entry.title), titleLength),
            articleData(entry.location), entry.size / rowBytes, entry.location};
}

Picture screen(const char* name, const ArticleLocation& location) {
    return {name, "", articleData(location), screenRows, location};
}

std::optional<Picture> findPicture(const char* name) {
    if (std::strcmp(name, "menu") == 0) return screen("menu", menuScreenLocation);
    if (std::strcmp(name, "exit") == 0) return screen("exit", exitScreenLocation);
    char* end = nullptr;
    long index = std::strtol(name, &end, 10);
    if (end == name || *end != '\0' || index < 0 || index >= articleCount) return std::nullopt;
    return picture(static_cast<int>(index));
}

void list() {
    std::printf("%-5s %-31s %6s %5s %5s %6s\n", "entry", "title", "size", "rows", "block",
                "offset");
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
        int current = -1;
        for (int c = 0; c < screenColumns; ++c) {
            const uint8_t* cell = p.cells + r * rowBytes + c * 2;
            if (cell[1] != current) {
                current = cell[1];
                uint32_t fg = dacColour(targetPalette.bytes, dacEntryOfColour(current & 15));
                uint32_t bg = dacColour(targetPalette.bytes, dacEntryOfColour(current >> 4 & 7));
                char sgr[64];
                std::snprintf(sgr, sizeof sgr, "\x1b[38;2;%u;%u;%u;48;2;%u;%u;%um", fg >> 16,
                              fg >> 8 & 255, fg & 255, bg >> 16, bg >> 8 & 255, bg & 255);
                out += sgr;
            }
            out += cp437Utf8(cell[0]);
        }
        out += "\x1b[0m\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
}

void writeAns(const Picture& p) {
    std::string out = ansc::writeAnsPicture({p.cells, static_cast<size_t>(p.rows) * rowBytes},
                                            "ARBLEX " + p.name);
    std::fwrite(out.data(), 1, out.size(), stdout);
}

// What did not reach standard output (a full disk, a closed pipe) is a failure.
int finishOutput() {
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
    std::fprintf(stderr, "arblex-content: cannot write standard output: %s\n",
                 std::strerror(errno));
    return 1;
}

int usage() {
    std::fprintf(stderr, "usage: arblex-content list | show N | ans N   (N: 0..12, menu, exit)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    buildArticleTable();
    if (argc == 2 && std::strcmp(argv[1], "list") == 0) {
        list();
        return finishOutput();
    }
    if (argc != 3) return usage();
    std::optional<Picture> p = findPicture(argv[2]);
    if (!p) return usage();
    if (std::strcmp(argv[1], "show") == 0) {
        show(*p);
    } else if (std::strcmp(argv[1], "ans") == 0) {
        writeAns(*p);
    } else {
        return usage();
    }
    return finishOutput();
}
