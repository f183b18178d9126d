#include "pc/text_raster/vga_font.h"

namespace arblex {

#if ARBLEX_BUILT_IN_FONT
extern const VgaFont builtInFontTable;
const VgaFont* builtInVgaFont() {
    return &builtInFontTable;
}
#else
const VgaFont* builtInVgaFont() {
    return nullptr;
}
#endif

std::optional<VgaFont> chooseVgaFont(const VgaFont* builtIn, const std::string& fallbackPath,
                                     std::string& error) {
    if (builtIn) return *builtIn;
    std::optional<VgaFont> font = readConsoleFont(fallbackPath, error);
    if (!font)
        error = "no text font: this build has none (install fonts-pc and rebuild) and " + error +
                " (Debian package console-data)";
    return font;
}

}  // namespace arblex
