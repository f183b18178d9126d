// The cell formats: .bin (character and attribute pairs, 160 bytes a row, or
// SAUCE's width) and .xb (XBin: a header, then the cells, raw or run-length
// compressed). In both, attribute bit 7 is a bright background (iCE colours).
#pragma once
#include <cstdint>
#include <span>

#include "art/art_picture.h"

namespace arblex::art {

ArtPicture readBinaryText(std::span<const uint8_t> file);
ArtPicture readXBin(std::span<const uint8_t> file);

}  // namespace arblex::art
