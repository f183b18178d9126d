// The VGA's character generator: 256 glyphs of 16 scan lines, 8 dots each.
// The ninth dot of a cell is not stored; the scan-out derives it.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace arblex {

constexpr int glyphLines = 16;

struct VgaFont {
    std::array<std::array<uint8_t, glyphLines>, 256> glyphs;  // bit 7 the leftmost dot
};

// The Px437 IBM VGA 9x16 glyphs drawn into the build, or nullptr when the build
// had no fonts-pc (then the console font stands in at run time).
const VgaFont* builtInVgaFont();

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
