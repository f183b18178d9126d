// The text formats: .ans (CP437 or UTF-8 text with the ESC[ sequences ANSI
// editors write) and .asc (the same text, no sequences), read as DOS's
// ANSI.SYS and the scene's viewers show them: writing the last column wraps
// at once, CR LF, LF alone and CR alone end or return a line.
#pragma once
#include <cstdint>
#include <span>

#include "art/art_picture.h"

namespace arblex::art {

ArtPicture readAnsiArt(std::span<const uint8_t> file);
ArtPicture readPlainText(std::span<const uint8_t> file);

// How the picture's bytes are read; a SAUCE record sets the width and iCE.
struct TextReading {
    int width = pictureColumns;
    bool ice = false;       // blink means a bright background, by the maker's choice
    bool sequences = true;  // false: ESC is a character like any other
    bool hasSauce = false;  // without a width from SAUCE, text past column 80 is warned of
};

// The picture part alone (CP437, no SAUCE), into `picture`'s cells and notes.
void renderText(std::span<const uint8_t> text, const TextReading& reading, ArtPicture& picture);

}  // namespace arblex::art
