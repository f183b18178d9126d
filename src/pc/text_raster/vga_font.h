// The VGA's character generator: 256 glyphs of 16 scan lines, 8 dots each.
// The ninth dot of a cell is not stored; the scan-out derives it.
#pragma once
#include <array>
#include <cstdint>

namespace arblex {

constexpr int glyphLines = 16;

struct VgaFont {
    std::array<std::array<uint8_t, glyphLines>, 256> glyphs;  // bit 7 the leftmost dot
};

// The Px437 IBM VGA 9x16 glyphs drawn into the build, or nullptr when the build
// had no fonts-pc (then a console font read from the disk stands in).
const VgaFont* builtInVgaFont();

}  // namespace arblex
