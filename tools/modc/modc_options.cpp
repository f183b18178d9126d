/*
 * Turns the argument list into a ModcOptions and loads source files into memory. Both jobs report
 * problems as text for the caller to print, and neither prints nor throws errors of its own.
 * Parsing checks only the form of the arguments; whether a path can be read is found out later,
 * one readSource call per path.
 */
#include "modc_options.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "command/command_line.h"

namespace arblex::modc {

const char* const modcUsage =
    "usage: arblex-modc -o OUT.mus [--stats] [--clipboard N] SOURCE.txt...\n"
    "Builds a four-channel module from its text sources (samples and song, in any\n"
    "order). --stats prints the module's size and how its song plays through;\n"
    "--clipboard N prints pattern N as tracker clipboard rows. A source is at most\n"
    "4 MB.\n";

namespace {

bool parsePatternNumber(const char* text, int& number) {
    // The text is null when --clipboard is the last argument. Asking for a leading digit also
    // refuses the blanks and signs that strtol would accept, such as " 5" or "+5".
    if (text == nullptr || *text < '0' || *text > '9') return false;
    char* rest = nullptr;
    errno = 0;
    const long value = std::strtol(text, &rest, 10);
    // Trailing characters as in "12x" fail here, and errno, cleared above because strtol sets it
    // only on failure, catches overflow. The caller's number is written only after all checks
    // pass.
    if (*rest != '\0' || errno != 0 || value > 255) return false;
    number = static_cast<int>(value);
    return true;
}

}  // namespace

std::string parseModcOptions(int argc, char** argv, ModcOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            // Help ends parsing at once, so a missing output or source is not reported; a bad
            // argument before it still is.
            return {};
        } else if (arg == "-o") {
            if (next == nullptr) return "-o needs an output file";
            options.output = next;
            ++i;
        } else if (arg == "--stats") {
            options.stats = true;
        } else if (arg == "--clipboard") {
            int number = 0;
            if (!parsePatternNumber(next, number))
                return "--clipboard needs a pattern number 0..255";
            options.clipboardPattern = number;
            // The size test lets a lone "-" through as a source path like any other name.
            ++i;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return unknownArgument(arg);
        } else {
            options.sourcePaths.push_back(arg);
        }
    }
    if (options.output.empty()) return "no output file (-o)";
    if (options.sourcePaths.empty()) return "no source file";
    return {};
}

bool readSource(const std::string& path, SourceFile& source, std::string& error) {
    const std::string shown = shownArgument(path);
    struct stat status {};
    // Asking for the status first lets a folder get its own message, since on some systems a
    // folder opens as a stream and fails only when read.
    if (::stat(path.c_str(), &status) != 0) {
        error = shown + ": cannot read: " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        error = shown + ": is a folder, not a source file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = shown + ": cannot read: " + std::strerror(errno);
        return false;
    }
    // Read one byte past the bound, so an endless device stops there.
    std::string text(maxSourceBytes + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount()));
    // A source shorter than the buffer ends in eof and fail, which is the normal case, so only bad
    // counts as a read error. Exactly 4194304 bytes pass the size test below; one more is refused.
    if (in.bad()) {
        error = shown + ": cannot read";
        return false;
    }
    if (text.size() > maxSourceBytes) {
        error = shown + ": larger than 4 MB; a source is at most 4 MB";
        return false;
    }
    source = {path, std::move(text)};
    return true;
}

}  // namespace arblex::modc
