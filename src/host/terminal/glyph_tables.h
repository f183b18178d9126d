// The bytes each of the PC's 256 glyphs is sent as.
#pragma once
#include <array>
#include <string>

namespace arblex {

using GlyphTable = std::array<std::string, 256>;

// As UTF-8, for any terminal in a UTF-8 locale.
const GlyphTable& utf8Glyphs();
// As the Linux console's PC character bytes, the few it always acts on as blanks.
const GlyphTable& consoleGlyphs();
// As an ANSI-BBS terminal's own CP437 bytes, the controls it acts on as blanks.
const GlyphTable& bbsGlyphs();
// The table for the profile's terminal.
struct TerminalProfile;
const GlyphTable& glyphsFor(const TerminalProfile& profile);

}  // namespace arblex
