// The template issue that `arblex-kit new` writes, carried inside the kit.
#pragma once
#include <cstddef>

namespace arblex::kit {

struct TemplateFile {
    const char* name;  // relative to the new folder
    const unsigned char* bytes;
    size_t size;
};

extern const TemplateFile templateFiles[];
extern const size_t templateFileCount;

}  // namespace arblex::kit
