// The window's key and gesture list that F1 shows: the hands record's legend
// in the VGA font, drawn below the picture, in room the picture gives up while
// it shows.
#pragma once
#include <cstdint>
#include <string>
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

// What the panel says, entry by entry in code page 437 as it is drawn: the
// keys, then what they do; the reader's entries first, then the window's own.
struct HelpEntry {
    std::string keys;
    std::string what;
};
std::vector<HelpEntry> helpPanelEntries();

}  // namespace arblex
