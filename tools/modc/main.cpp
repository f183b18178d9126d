// arblex-modc: builds a four-channel module from its text source.
//   arblex-modc -o out.mus [--stats] [--clipboard N] source.txt...
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "command/command_line.h"
#include "modc_options.h"
#include "module_image.h"
#include "pattern_text.h"
#include "song_source.h"
#include "song_stats.h"
#include "source_error.h"

using namespace arblex::modc;

namespace {
const char usage[] = "usage: arblex-modc -o out.mus [--stats] [--clipboard N] source.txt...\n";
}

// Exit status is 2 for bad arguments, including a pattern number the song lacks, 1 when a source
// cannot be read or compiled or the output cannot be written, and 0 otherwise.
int main(int argc, char** argv) {
    if (arblex::versionAsked(argc, argv)) return arblex::writeVersion("arblex-modc");
    ModcOptions options;
    if (const std::string problem = parseModcOptions(argc, argv, options); !problem.empty()) {
        std::cerr << "arblex-modc: " << problem << "\n" << modcUsage;
        return 2;
    }
    if (options.help) return arblex::writeStandardOutput("arblex-modc", modcUsage);
    std::vector<SourceFile> sources;
    for (const std::string& path : options.sourcePaths) {
        std::string error;
        // The new element is filled in place; a failed read leaves it empty, which does no harm
        // because the run ends here.
        if (!readSource(path, sources.emplace_back(), error)) {
            std::cerr << "arblex-modc: " << error << "\n";
            return 1;
        }
    }
    try {
        const ModuleImage module = compileSources(sources);
        const int patternCount = int(module.patterns.size());
        // This can only be checked once the song is compiled, and it comes before the output is
        // opened, so a wrong number leaves an existing file untouched. With 3 patterns, 2 passes
        // and 3 is refused with "0..2".
        if (options.clipboardPattern && *options.clipboardPattern >= patternCount) {
            std::cerr << "arblex-modc: --clipboard " << *options.clipboardPattern
                      << ": the song has patterns 0.." << patternCount - 1 << "\n";
            return 2;
        }
        const std::vector<uint8_t> bytes = writeModule(module);
        std::ofstream out(options.output, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // A failed open or write also shows here, since the stream keeps its failed state.
        // Flushing now brings out errors that would otherwise pass unseen in the destructor, and
        // puts the bytes on disk before playFile reads them back by path.
        if (!out.flush()) {
            std::cerr << "arblex-modc: " << arblex::shownArgument(options.output)
                      << ": cannot write: " << std::strerror(errno) << "\n";
            return 1;
        }
        if (options.clipboardPattern)
            std::cout << clipboardText(module.patterns[size_t(*options.clipboardPattern)]);
        if (options.stats)
            std::cout << options.output << ": " << bytes.size() << " bytes\n"
                      << describeSongRun(playFile(options.output));
    } catch (const SourceError& error) {
        // Errors from compileSources already start with file and line, so the tool's name is not
        // put in front.
        std::cerr << arblex::printableText(error.what()) << "\n";
        return 1;
    }
    return 0;
}
