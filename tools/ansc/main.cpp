// ansc: compiles the issue's .ans sources into the content library's cell data.
// Usage: ansc TITLES_FILE OUTPUT_CPP   (sources are named relative to TITLES_FILE)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "block_layout.h"
#include "issue_list.h"
#include "source_compiler.h"

namespace {

// Gives nullopt when the file cannot be opened; an empty file gives an empty vector.
std::optional<std::vector<uint8_t>> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
    using namespace arblex::ansc;
    if (argc != 3) {
        std::fprintf(stderr, "usage: ansc TITLES_FILE OUTPUT_CPP\n");
        return 2;
    }
    std::filesystem::path titles = argv[1];
    auto text = readFile(titles);
    if (!text) {
        std::fprintf(stderr, "ansc: cannot read %s\n", argv[1]);
        return 1;
    }
    IssueList list = parseIssueList(std::string(text->begin(), text->end()), titles.string());
    if (!list.error.empty()) {
        std::fprintf(stderr, "ansc: %s\n", list.error.c_str());
        return 1;
    }
    std::vector<std::vector<uint8_t>> cells;
    bool failed = false;
    for (const IssueEntry& entry : list.entries) {
        // An absolute entry.file replaces the list's folder, as the path operator / does.
        std::filesystem::path path = titles.parent_path() / entry.file;
        auto source = readFile(path);
        CompiledSource compiled = source ? compileSource(*source, path.string(), entry.rows)
                                         : CompiledSource{{}, path.string() + ": cannot read"};
        // The loop goes on after a fault, so one run reports every bad source.
        if (!compiled.error.empty()) {
            std::fprintf(stderr, "ansc: %s\n", compiled.error.c_str());
            failed = true;
        }
        // Pushed even after a failure, where it is empty, to keep cells[i] matched to
        // list.entries[i].
        cells.push_back(std::move(compiled.cells));
    }
    // layOutBlocks expects complete rows for every entry, so nothing may reach it after a failure.
    if (failed) return 1;
    std::string source = generateSource(list, layOutBlocks(list, cells));
    std::filesystem::path output = argv[2];
    // The text goes to a neighbouring file first; a run that stops before the rename leaves an
    // existing output as it was.
    std::filesystem::path partial = output.string() + ".partial";
    {
        // The inner scope closes the stream before the file is renamed.
        std::ofstream out(partial, std::ios::binary);
        out << source;
        if (!out) {
            std::fprintf(stderr, "ansc: cannot write %s\n", partial.string().c_str());
            return 1;
        }
    }
    std::filesystem::rename(partial, output);
    return 0;
}
