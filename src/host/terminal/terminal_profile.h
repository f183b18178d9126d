// What the terminal can do, decided once at start from the environment and
// its terminfo entry: how many colours, how to scroll part of the screen, how
// to send the glyphs, or why it cannot show the issue at all.
#pragma once
#include <optional>
#include <string>

namespace arblex {

enum class ColourDepth { trueColour, xterm256, ansi16, linuxConsole };

// How a part of the screen is scrolled: not at all, by CSI n S / CSI n T, or
// by line feeds at the region's bottom and reverse index (ESC M) at its top.
enum class ScrollForm { none, parameter, index };

struct TerminalProfile {
    ColourDepth depth = ColourDepth::trueColour;
    std::string reason;             // why this depth, for the log
    bool brightBackgrounds = true;  // 16 colours: SGR 100-107 are understood
    ScrollForm scroll = ScrollForm::none;
    bool cp437Bytes = false;   // glyphs as bytes in the console's PC character set
    bool repeatGlyph = false;  // CSI n b repeats the glyph just written
    bool synchronizedOutput = true;
    // The terminal's 16 colours are set to the DAC's (OSC 4), so that a fade
    // changes them and no cell: claimed for terminals of 16 colours or more,
    // kept only where the probe heard the terminal say its colours.
    bool setsPalette = false;
    // An ANSI-BBS terminal (SyncTERM and its kind): CP437 is its own character
    // set, with no character map to switch, and bright foregrounds come by bold.
    bool bbs = false;
    // An ANSI-BBS terminal told ESC [?33h at start: blink shows colours 8-15
    // as backgrounds, for an issue whose art has them (iCE colours).
    bool iceBlink = false;
};

// The console's PC character map is switched on (ESC [11m) and back (ESC [10m).
inline bool switchesCharacterMap(const TerminalProfile& profile) {
    return profile.cp437Bytes && !profile.bbs;
}

// What the detection reads, gathered so that a table of cases can stand in.
struct TerminalFacts {
    std::string term;        // $TERM
    std::string colorTerm;   // $COLORTERM
    bool described = false;  // terminfo has an entry for term
    bool rgb = false;        // terminfo RGB or Tc
    int colours = -1;        // terminfo colors
    bool cursorAddress = false;
    bool scrollRegion = false;     // csr
    bool parameterScroll = false;  // indn and rin
    bool indexScroll = false;      // ind and ri
    bool repeat = false;           // rep
    bool utf8Locale = true;
    std::string codeset;    // the locale's character set, for messages
    bool bbs = false;       // the terminal type names an ANSI-BBS terminal
    bool iceBlink = false;  // ... one that takes ESC [?33h, and the issue has bright backgrounds
};

// The facts of this process: its environment, locale and terminfo entry.
TerminalFacts readTerminalFacts();
// What terminfo says of a terminal type, for a terminal elsewhere (a caller).
TerminalFacts describeTerminal(const std::string& term, const std::string& colorTerm);

// --colors=24bit|256|16|linux; nullopt for an unknown name.
std::optional<ColourDepth> colourDepthNamed(const std::string& name);
const char* colourDepthName(ColourDepth depth);

struct ProbeResult;
// What terminfo claims, kept only where the terminal showed it at start: the
// repeat as it is, scrolling by line feed and reverse index, the form the probe tried.
void confirmByProbe(TerminalProfile& profile, const ProbeResult& probe);

// The profile for the terminal, or nullopt with error saying why it cannot be used.
std::optional<TerminalProfile> chooseProfile(const TerminalFacts& facts,
                                             std::optional<ColourDepth> forced, std::string& error);

}  // namespace arblex
