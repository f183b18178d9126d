// The 24-bit, 256-colour and 16-colour emitters: UTF-8 glyphs, SGR colours.
#include "host/terminal/terminal_emitter.h"

#include "host/terminal/colour_matching.h"
#include "host/terminal/glyph_tables.h"
#include "host/terminal/palette_emitter.h"
#include "pc/display_snapshot.h"

namespace arblex {
namespace {

// Indexed by attribute colour, not by DAC entry: dacEntryOfColour picks the entry each of the 16
// is read from.
void coloursOfDac(const uint8_t* dac, uint32_t rgb[16]) {
    for (uint8_t c = 0; c < 16; ++c) rgb[c] = dacColour(dac, dacEntryOfColour(c));
}

// Its colour values are the packed red, green and blue themselves, so cells compare equal only
// when their exact colours do, and any step of a fade that alters a colour makes the cells using
// it differ.
class TrueColourEmitter final : public TerminalEmitter {
  public:
    explicit TrueColourEmitter(const TerminalProfile& profile)
        : TerminalEmitter(profile, glyphsFor(profile)) {}
    void resolve(const uint8_t* dac, uint32_t foregrounds[16],
                 uint32_t backgrounds[16]) const override {
        coloursOfDac(dac, foregrounds);
        for (int c = 0; c < 16; ++c) backgrounds[c] = foregrounds[c];
    }
    void foreground(uint32_t rgb, std::string& out) const override { append(out, "38;2;", rgb); }
    void background(uint32_t rgb, std::string& out) const override { append(out, "48;2;", rgb); }

  private:
    // Red is taken from the top of the three bytes: 0xAA5500 after "38;2;" becomes 38;2;170;85;0.
    // The CSI and the final 'm' are left to the caller.
    static void append(std::string& out, const char* prefix, uint32_t rgb) {
        out += prefix;
        appendNumber(out, (rgb >> 16) & 0xFF);
        out += ';';
        appendNumber(out, (rgb >> 8) & 0xFF);
        out += ';';
        appendNumber(out, rgb & 0xFF);
    }
};

// Its colour values are palette indices. Two DAC colours that match the same index give equal
// cells, so a small fade step may repaint nothing.
class Xterm256Emitter final : public TerminalEmitter {
  public:
    explicit Xterm256Emitter(const TerminalProfile& profile)
        : TerminalEmitter(profile, glyphsFor(profile)) {}
    void resolve(const uint8_t* dac, uint32_t foregrounds[16],
                 uint32_t backgrounds[16]) const override {
        uint32_t rgb[16];
        coloursOfDac(dac, rgb);
        for (int c = 0; c < 16; ++c) foregrounds[c] = nearestXterm256(rgb[c]);
        for (int c = 0; c < 16; ++c) backgrounds[c] = foregrounds[c];
    }
    void foreground(uint32_t index, std::string& out) const override {
        out += "38;5;";
        appendNumber(out, index);
    }
    void background(uint32_t index, std::string& out) const override {
        out += "48;5;";
        appendNumber(out, index);
    }
};

// Each colour as its nearest ANSI colour: exact at the default palette, coarse in a fade.
class Ansi16Emitter final : public TerminalEmitter {
  public:
    // Backgrounds get all 16 colours where the terminal shows bright ones directly or through iCE
    // blink, and otherwise only 8.
    explicit Ansi16Emitter(const TerminalProfile& profile)
        : TerminalEmitter(profile, glyphsFor(profile)),
          backgroundCount_(profile.brightBackgrounds || profile.iceBlink ? 16 : 8),
          ansi_(profile.bbs, profile.iceBlink) {}
    void resolve(const uint8_t* dac, uint32_t foregrounds[16],
                 uint32_t backgrounds[16]) const override {
        uint32_t rgb[16];
        coloursOfDac(dac, rgb);
        for (int c = 0; c < 16; ++c) foregrounds[c] = nearestAnsi(rgb[c], 16);
        // Matched apart from the foregrounds because the count may be 8: a bright attribute colour
        // can then have one value as a foreground and another as a background.
        for (int c = 0; c < 16; ++c) backgrounds[c] = nearestAnsi(rgb[c], backgroundCount_);
    }
    // An ANSI-BBS terminal's bright colours are bold ones, and its bright
    // backgrounds blink where it has been told iCE colours.
    void foreground(uint32_t index, std::string& out) const override {
        ansi_.foreground(out, index);
    }
    void background(uint32_t index, std::string& out) const override {
        ansi_.background(out, index);
    }
    // ansi_ remembers whether blink was sent, which is terminal state like the base's colours and
    // cursor, so both are dropped together.
    void forget() override {
        TerminalEmitter::forget();
        ansi_.forget();
    }

  private:
    int backgroundCount_;
    AnsiColours ansi_;
};

}  // namespace

// setsPalette is tested before the depth, so it wins at any depth; pictureInOwnColours clears it
// to have the depth decide.
std::unique_ptr<TerminalEmitter> makeTerminalEmitter(const TerminalProfile& profile) {
    if (profile.setsPalette) return makePaletteEmitter(profile);
    switch (profile.depth) {
        case ColourDepth::xterm256:
            return std::make_unique<Xterm256Emitter>(profile);
        case ColourDepth::ansi16:
            return std::make_unique<Ansi16Emitter>(profile);
        case ColourDepth::linuxConsole:
            return makePaletteEmitter(profile);
        case ColourDepth::trueColour:
            break;
    }
    // Outside the switch so that every path returns an emitter, and with no default label a
    // compiler can warn of a depth left out.
    return std::make_unique<TrueColourEmitter>(profile);
}

}  // namespace arblex
