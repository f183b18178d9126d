// Command line of arblex-modc, and reading its sources within a bound.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "song_source.h"

namespace arblex::modc {

extern const char* const modcUsage;

// A source larger than this is no song text (a device, a disk image).
constexpr size_t maxSourceBytes = 4u << 20;

struct ModcOptions {
    bool help = false;
    bool stats = false;
    std::string output;
    std::optional<int> clipboardPattern;
    std::vector<std::string> sourcePaths;
};

// Empty on success, else what is wrong with the arguments.
std::string parseModcOptions(int argc, char** argv, ModcOptions& options);

// Reads one source; on failure returns false with the reason in error.
bool readSource(const std::string& path, SourceFile& source, std::string& error);

}  // namespace arblex::modc
