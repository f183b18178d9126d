// The window's key and gesture list that F1 shows: the hands record's legend
// in the VGA font, drawn below the picture, in room the picture gives up while
// it shows.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/text_raster/vga_font.h"

namespace arblex {

struct HelpPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB
};

// The panel at one dot per font dot; its height is what the picture gives up.
HelpPicture drawHelpPanel(const VgaFont& font);

}  // namespace arblex
