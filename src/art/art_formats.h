// The one table of art formats: what `arblex-kit check`, `build` and the
// pictures read, one reader for each. A new format is a reader and a row here.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "art/art_picture.h"

namespace arblex::art {

struct ArtFormat {
    std::string_view extension;  // with its dot, lower case: ".ans"
    std::string_view name;       // for messages: "ANSI art"
    ArtPicture (*read)(std::span<const uint8_t> file);
};

std::span<const ArtFormat> artFormats();

// The format of a file name by its extension (any case), or null.
const ArtFormat* artFormatOf(std::string_view fileName);

// ".ans, .asc, .bin or .xb", for messages.
std::string artExtensionList();

}  // namespace arblex::art
