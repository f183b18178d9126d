// The song source: samples, an order list and patterns, in one or more text
// files read in turn. See docs/music.md for the format.
#pragma once
#include <string>
#include <vector>

#include "module_image.h"

namespace arblex::modc {

struct SourceFile {
    std::string name;  // shown in errors
    std::string text;
};

// Throws SourceError whose text starts "file:line: ".
ModuleImage compileSources(const std::vector<SourceFile>& files);

}  // namespace arblex::modc
