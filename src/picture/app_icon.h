// The program's icon: the first letter of the logo on the title screen, drawn
// through the VGA font in the colours and centred on a black square.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/text_raster/vga_font.h"

namespace arblex {

// size x size pixels, 0xRRGGBB, top line first; each pixel the average of the
// part of the letter it covers.
std::vector<uint32_t> appIcon(const VgaFont& font, int size);

}  // namespace arblex
