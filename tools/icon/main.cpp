// arblex-icon: writes the program's icon as a PNG of SIZE x SIZE pixels, for
// the installed icon theme.
//   arblex-icon SIZE OUT.png
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "picture/app_icon.h"
#include "picture/console_font.h"
#include "picture/png_file.h"

// Draws the program's icon from the VGA font's glyphs and saves it as a square PNG. The size
// defaults to 0 on a wrong argument count and atoi gives 0 for a non-number, so one range check
// catches both. writePng asks the lambda for rows, each unpacked from 0xRRGGBB pixels to three
// bytes. A failed font load or write shares the final error exit.
int main(int argc, char** argv) {
    const int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size < 1 || size > 1024) {
        std::fputs("usage: arblex-icon SIZE OUT.png (SIZE 1..1024)\n", stderr);
        return 2;
    }
    std::string error;
    const std::optional<arblex::VgaFont> font = arblex::loadVgaFont(error);
    if (font) {
        const std::vector<uint32_t> icon = arblex::appIcon(*font, size);
        auto line = [&](int y, uint8_t* rgb) {
            for (int x = 0; x < size; ++x) {
                const uint32_t p = icon[static_cast<size_t>(y) * size + x];
                *rgb++ = static_cast<uint8_t>(p >> 16);
                *rgb++ = static_cast<uint8_t>(p >> 8);
                *rgb++ = static_cast<uint8_t>(p);
            }
        };
        if (arblex::writePng(argv[2], {size, size}, line, error)) return 0;
    }
    std::fprintf(stderr, "arblex-icon: %s\n", error.c_str());
    return 1;
}
