/*
 * Works out how to draw on a terminal from what the environment, the locale and terminfo say of
 * it. The facts are read first, the profile is chosen from those facts alone without asking the
 * terminal anything, and the probe's answers are then applied to that profile, where they can only
 * withdraw abilities. The locale and terminfo's current entry belong to the whole process, so the
 * code that reads them puts the one back and frees the other before returning.
 */
#include "host/terminal/terminal_profile.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>

#include <strings.h>
#include <clocale>
#include <cstdlib>

#include "host/terminal/terminal_probe.h"

namespace arblex {
namespace {

// An unset variable and an empty one both come back as an empty string, which later tests treat
// alike.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool hasString(const char* name) {
    char* value = tigetstr(const_cast<char*>(name));
    // tigetstr gives (char*)-1 for a name that is not a string capability and null for one that is
    // absent, so both are ruled out before the first character is read.
    return value != nullptr && value != reinterpret_cast<char*>(-1) && value[0] != '\0';
}

bool hasFlag(const char* name) {
    // An absent flag gives 0 and a name that is not a flag gives -1, hence the test for above
    // zero.
    return tigetflag(const_cast<char*>(name)) > 0;
}

// RGB may be a flag, a number or a string; Tc is tmux's flag for the same.
bool hasRgb() {
    return hasFlag("RGB") || tigetnum(const_cast<char*>("RGB")) > 0 || hasString("RGB") ||
           hasFlag("Tc");
}

void readLocale(TerminalFacts& facts) {
    // Copied at once, because a later setlocale call may overwrite the string it returned.
    std::string previous = std::setlocale(LC_CTYPE, nullptr);
    // A failed call leaves the locale as it was, so this path has nothing to restore.
    if (std::setlocale(LC_CTYPE, "") == nullptr) {
        facts.codeset = "unknown (the locale is not installed)";
        facts.utf8Locale = false;
        return;
    }
    // Copied into the facts before the locale is put back, since nl_langinfo's result may not
    // outlast the change.
    facts.codeset = nl_langinfo(CODESET);
    facts.utf8Locale = strcasecmp(facts.codeset.c_str(), "UTF-8") == 0 ||
                       strcasecmp(facts.codeset.c_str(), "utf8") == 0;
    std::setlocale(LC_CTYPE, previous.c_str());
}

bool wantsTrueColour(const std::string& colorTerm) {
    return colorTerm == "truecolor" || colorTerm == "24bit";
}

}  // namespace

TerminalFacts readTerminalFacts() {
    TerminalFacts facts = describeTerminal(environment("TERM"), environment("COLORTERM"));
    readLocale(facts);
    return facts;
}

TerminalFacts describeTerminal(const std::string& term, const std::string& colorTerm) {
    TerminalFacts facts;
    facts.term = term;
    facts.colorTerm = colorTerm;
    int status = 0;
    // With a status pointer given, setupterm reports a failure instead of printing a message and
    // ending the program; the facts then hold just the two names.
    if (facts.term.empty() || setupterm(facts.term.c_str(), -1, &status) != OK) return facts;
    facts.described = true;
    facts.rgb = hasRgb();
    facts.colours = tigetnum(const_cast<char*>("colors"));
    facts.cursorAddress = hasString("cup");
    facts.scrollRegion = hasString("csr");
    facts.parameterScroll = hasString("indn") && hasString("rin");
    facts.indexScroll = hasString("ind") && hasString("ri");
    facts.repeat = hasString("rep");
    // set_curterm hands back the entry it detaches, so terminfo is not left pointing at freed
    // memory.
    del_curterm(set_curterm(nullptr));  // the key table loads the entry again for itself
    return facts;
}

std::optional<ColourDepth> colourDepthNamed(const std::string& name) {
    // Comparing against colourDepthName keeps the names read and the names printed the same; a new
    // depth has to be added to this list as well as to the switch.
    for (ColourDepth depth : {ColourDepth::trueColour, ColourDepth::xterm256, ColourDepth::ansi16,
                              ColourDepth::linuxConsole}) {
        if (name == colourDepthName(depth)) return depth;
    }
    return std::nullopt;
}

const char* colourDepthName(ColourDepth depth) {
    switch (depth) {
        case ColourDepth::trueColour:
            return "24bit";
        case ColourDepth::xterm256:
            return "256";
        case ColourDepth::ansi16:
            return "16";
        case ColourDepth::linuxConsole:
            return "linux";
    }
    return "?";
}

// Parameter scrolling also comes down to the index form, because the probe tried just a line feed
// and a reverse index at the margins. A probe left incomplete yields a default result, which turns
// all three abilities off.
void confirmByProbe(TerminalProfile& profile, const ProbeResult& probe) {
    profile.repeatGlyph = profile.repeatGlyph && probe.repeats;
    profile.scroll = profile.scroll != ScrollForm::none && probe.scrollsInMargins
                         ? ScrollForm::index
                         : ScrollForm::none;
    profile.setsPalette = profile.setsPalette && probe.palette;
}

std::optional<TerminalProfile> chooseProfile(const TerminalFacts& facts,
                                             std::optional<ColourDepth> forced,
                                             std::string& error) {
    const std::string term = "TERM=" + (facts.term.empty() ? std::string("(unset)") : facts.term);
    // Tested before the forced depth and the BBS case, so neither gets past it. A terminal without
    // a terminfo entry passes unless it is called dumb.
    if (facts.term == "dumb" || (facts.described && !facts.cursorAddress)) {
        error = "arblex: this terminal (" + term +
                ") cannot place the cursor; ARBLEX needs one that can, such as xterm, tmux or "
                "the Linux console";
        return std::nullopt;
    }
    TerminalProfile p;
    // Returns before the locale check below: these bytes are the PC's own, so the locale's
    // character set does not matter.
    if (facts.bbs) {
        // 16 colours, bright ones by bold, the PC's own bytes; the probe says
        // whether it scrolls in margins and takes its palette from us.
        p.depth = forced.value_or(ColourDepth::ansi16);
        p.reason = term + ": an ANSI-BBS terminal";
        p.bbs = p.cp437Bytes = true;
        p.brightBackgrounds = false;
        p.scroll = ScrollForm::index;
        p.synchronizedOutput = false;
        p.setsPalette = p.depth != ColourDepth::linuxConsole;
        p.iceBlink = facts.iceBlink && p.depth == ColourDepth::ansi16;
        if (p.depth != ColourDepth::ansi16)
            p.reason += std::string("; ") + colourDepthName(p.depth);
        if (p.iceBlink) p.reason += "; iCE colours (ESC [?33h): bright backgrounds by blink";
        return p;
    }
    // The first match wins: a forced depth, then the console, COLORTERM, a missing entry, and last
    // what terminfo says.
    if (forced) {
        p.depth = *forced;
        p.reason = std::string("--colors=") + colourDepthName(*forced);
    } else if (facts.term == "linux") {
        // The console's own identity outweighs a COLORTERM inherited from elsewhere.
        p.depth = ColourDepth::linuxConsole;
        p.reason = term;
    } else if (wantsTrueColour(facts.colorTerm)) {
        p.depth = ColourDepth::trueColour;
        p.reason = "COLORTERM=" + facts.colorTerm;
    } else if (!facts.described) {
        p.depth = ColourDepth::xterm256;
        p.reason = term + " has no terminfo entry: taken as xterm-compatible";
    } else if (facts.rgb) {
        p.depth = ColourDepth::trueColour;
        p.reason = term + ": terminfo RGB";
    } else if (facts.colours >= 256) {
        p.depth = ColourDepth::xterm256;
        p.reason = term + ": terminfo colors#" + std::to_string(facts.colours);
    } else {
        // Anything under 256 lands here: 88 colours are drawn as 16, and an entry that gives no
        // number shows as colors#-1.
        p.depth = ColourDepth::ansi16;
        p.reason = term + ": terminfo colors#" + std::to_string(facts.colours);
    }
    // An entry with 8 colours gets no bright backgrounds, and so at 16-colour depth its palette is
    // not set either.
    p.brightBackgrounds = !facts.described || facts.colours >= 16;
    if (!facts.described || (facts.scrollRegion && facts.parameterScroll)) {
        p.scroll = ScrollForm::parameter;
    } else if (facts.scrollRegion && facts.indexScroll) {
        p.scroll = ScrollForm::index;
    }
    // Only where terminfo says so: a terminal that ignores it would lose the
    // repeated cells. The console has none, whatever the terminal it is forced on.
    p.repeatGlyph = facts.described && facts.repeat && p.depth != ColourDepth::linuxConsole;
    p.synchronizedOutput = p.depth != ColourDepth::linuxConsole;
    // Eight colours leave no room for the bright ones; the console has its own setting.
    p.setsPalette = p.depth != ColourDepth::linuxConsole &&
                    (p.depth != ColourDepth::ansi16 || p.brightBackgrounds);
    // The depth decides here, not TERM: xterm in a non-UTF-8 locale is refused, yet goes on when
    // the linux depth is forced.
    if (!facts.utf8Locale) {
        if (p.depth != ColourDepth::linuxConsole) {
            error = "arblex: the locale's character set is " + facts.codeset +
                    ", not UTF-8; start ARBLEX with LANG=C.UTF-8 (on the Linux console, "
                    "--colors=linux sends the console's own PC characters instead)";
            return std::nullopt;
        }
        p.cp437Bytes = true;
        p.reason += "; locale " + facts.codeset + ": glyphs as the console's PC characters";
    }
    return p;
}

}  // namespace arblex
