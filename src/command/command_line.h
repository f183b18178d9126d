// What every program does with its command line, the same way in each: an
// argument it echoes is shown safely (no control byte reaches the terminal,
// and a huge one is cut), an argument it does not understand is named, and
// what it writes for --version or --help reaches standard output, or the
// program says it did not and fails.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace arblex {

// An echoed argument longer than this is cut here, with its length said.
constexpr size_t shownArgumentBytes = 200;

// Control bytes (below 0x20, and 0x7F) and bytes above 0x7F as \xNN, the
// rest as they are.
std::string printableText(std::string_view text);
// printableText of the first 200 bytes, then " ... (N bytes)" when it is longer.
std::string shownArgument(std::string_view argument);
// "unknown option -Z" for what starts with '-', "unexpected argument X" otherwise.
std::string unknownArgument(std::string_view argument);

// Writes text to standard output and flushes it: 0 when written; when not
// (standard output closed, a full disk), "PROGRAM: cannot write standard
// output: REASON" on standard error and 1.
int writeStandardOutput(const char* program, std::string_view text);

// Whether one of the arguments is --version.
bool versionAsked(int argc, const char* const* argv);
// "PROGRAM VERSION" on standard output, as writeStandardOutput.
int writeVersion(const char* program);

}  // namespace arblex
