// arblex-modc: builds a four-channel module from its text source.
//   arblex-modc -o out.mus [--stats] [--clipboard N] source.txt...
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "about.h"
#include "module_image.h"
#include "pattern_text.h"
#include "song_source.h"
#include "song_stats.h"
#include "source_error.h"

using namespace arblex::modc;

namespace {
const char usage[] = "usage: arblex-modc -o out.mus [--stats] [--clipboard N] source.txt...\n";
}

int main(int argc, char** argv) {
    if (arblex::printedVersion("arblex-modc", argc, argv)) return 0;
    std::string output;
    bool stats = false;
    int clipboardPattern = -1;
    std::vector<SourceFile> sources;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            std::cout << usage;
            return 0;
        } else if (arg == "--stats") {
            stats = true;
        } else if (arg == "--clipboard" && i + 1 < argc) {
            clipboardPattern = std::atoi(argv[++i]);
        } else {
            std::ifstream in(arg, std::ios::binary);
            if (!in) {
                std::cerr << arg << ": cannot read\n";
                return 1;
            }
            std::ostringstream text;
            text << in.rdbuf();
            sources.push_back({arg, text.str()});
        }
    }
    if (output.empty() || sources.empty()) {
        std::cerr << usage;
        return 2;
    }
    try {
        const ModuleImage module = compileSources(sources);
        const std::vector<uint8_t> bytes = writeModule(module);
        std::ofstream out(output, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out.flush()) {
            std::cerr << output << ": cannot write\n";
            return 1;
        }
        if (clipboardPattern >= 0 && clipboardPattern < int(module.patterns.size()))
            std::cout << clipboardText(module.patterns[size_t(clipboardPattern)]);
        if (stats)
            std::cout << output << ": " << bytes.size() << " bytes\n"
                      << describeSongRun(playFile(output));
    } catch (const SourceError& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
