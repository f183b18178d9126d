/*
 * Makes arguments printable for messages and writes program output with its failures reported. The
 * argument helpers build on one another, from escaping to cutting to naming the fault, and the
 * version line goes through the same checked write as other output.
 */
#include "command/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "about.h"

namespace arblex {

std::string printableText(std::string_view text) {
    std::string shown;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            // Four characters, such as \x1B, and the terminator.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        }
    }
    return shown;
}

std::string shownArgument(std::string_view argument) {
    if (argument.size() <= shownArgumentBytes) return printableText(argument);
    // Cut before escaping, so the limit counts the argument's own bytes; the shown text can be up
    // to four times as long.
    return printableText(argument.substr(0, shownArgumentBytes)) + " ... (" +
           std::to_string(argument.size()) + " bytes)";
}

std::string unknownArgument(std::string_view argument) {
    return (argument.starts_with('-') ? "unknown option " : "unexpected argument ") +
           shownArgument(argument);
}

int writeStandardOutput(const char* program, std::string_view text) {
    // Cleared so that an error left by an earlier call is not given as the reason.
    errno = 0;
    // The text may sit in the stream's buffer after fwrite, so a full disk may show only at the
    // flush.
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                         std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (written) return 0;
    // Saved before fprintf, which may change errno itself.
    const int reason = errno;
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", program,
                 reason != 0 ? std::strerror(reason) : "the write failed");
    return 1;
}

bool versionAsked(int argc, const char* const* argv) {
    // Starts at 1, as argv[0] is the program's name.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) return true;
    return false;
}

int writeVersion(const char* program) {
    return writeStandardOutput(program, std::string(program) + " " + arblexVersion + "\n");
}

}  // namespace arblex
