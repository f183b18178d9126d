// Text fonts read from the host's disk: PSF1 console fonts, and the choice
// between the font drawn into the build and console-data's as its stand-in.
#pragma once
#include <optional>
#include <string>

#include "pc/text_raster/vga_font.h"

namespace arblex {

// console-data's 8x16 font, read at run time only (native builds; the page has none).
inline constexpr const char* consoleFallbackFont = "/usr/share/consolefonts/default8x16.psf.gz";

// Reads a PSF1 console font with 8x16 glyphs (gzip-compressed or plain) and
// arranges it by code page 437 through its Unicode table.
std::optional<VgaFont> readConsoleFont(const std::string& path, std::string& error);

// The font to draw with: builtIn when there is one, else the console font at fallbackPath.
std::optional<VgaFont> chooseVgaFont(const VgaFont* builtIn, const std::string& fallbackPath,
                                     std::string& error);
inline std::optional<VgaFont> loadVgaFont(std::string& error) {
    return chooseVgaFont(builtInVgaFont(), consoleFallbackFont, error);
}

}  // namespace arblex
