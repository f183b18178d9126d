/*
 * ARBLEX_BUILT_IN_FONT decides at build time whether callers get the linked-in table or nullptr.
 */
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

}  // namespace arblex
