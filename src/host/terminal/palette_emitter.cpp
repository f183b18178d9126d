#include "host/terminal/palette_emitter.h"

#include <array>

#include "host/terminal/colour_matching.h"
#include "host/terminal/glyph_tables.h"
#include "pc/display_snapshot.h"

namespace arblex {
namespace {

void appendHexByte(std::string& out, uint32_t value) {
    const char* digits = "0123456789abcdef";
    out += digits[(value >> 4) & 15];
    out += digits[value & 15];
}

// Attribute colour c is terminal colour ansiOfTextColour(c), whatever the DAC
// holds, so that a terminal showing its own colours still shows the right hues;
// the bright ones go as ansi says this terminal shows them.
class PaletteEmitter : public TerminalEmitter {
  public:
    PaletteEmitter(const TerminalProfile& profile, AnsiColours ansi)
        : TerminalEmitter(profile, glyphsFor(profile)), ansi_(ansi) {}
    void resolve(const uint8_t*, uint32_t foregrounds[16],
                 uint32_t backgrounds[16]) const override {
        for (uint8_t c = 0; c < 16; ++c) foregrounds[c] = backgrounds[c] = ansiOfTextColour(c);
    }
    void paletteChanges(const uint8_t* dac, std::string& out) override {
        bool any = false;
        for (uint8_t c = 0; c < 16; ++c) {
            uint32_t rgb = dacColour(dac, dacEntryOfColour(c));
            uint8_t entry = ansiOfTextColour(c);
            if (known_ && sent_[entry] == rgb) continue;
            sent_[entry] = rgb;
            setColour(entry, rgb, out);
            any = true;
        }
        known_ = true;
        if (any) endSettings(out);
    }
    void foreground(uint32_t index, std::string& out) const override {
        ansi_.foreground(out, index);
    }
    void background(uint32_t index, std::string& out) const override {
        ansi_.background(out, index);
    }
    void forget() override {
        TerminalEmitter::forget();
        ansi_.forget();
        known_ = false;
    }

  protected:
    virtual void setColour(uint8_t entry, uint32_t rgb, std::string& out) const = 0;
    virtual void endSettings(std::string&) const {}

  private:
    AnsiColours ansi_;
    std::array<uint32_t, 16> sent_{};
    bool known_ = false;
};

// Glyphs as UTF-8, or in a locale that has no UTF-8 as the console's own bytes.
class ConsoleEmitter final : public PaletteEmitter {
  public:
    // The console shows colours 8-15 as foregrounds through the bold attribute,
    // and as backgrounds through blink, which its framebuffer shows as a
    // bright background.
    explicit ConsoleEmitter(const TerminalProfile& profile)
        : PaletteEmitter(profile, AnsiColours(true, true)) {}

  private:
    void setColour(uint8_t entry, uint32_t rgb, std::string& out) const override {
        out += "\x1b]P";
        out += "0123456789abcdef"[entry];
        appendHexByte(out, rgb >> 16);
        appendHexByte(out, rgb >> 8);
        appendHexByte(out, rgb);
    }
    // The console ends each setting after its seventh digit; other terminals
    // would read on to a string terminator, so one is sent (the console ignores it).
    void endSettings(std::string& out) const override { out += "\x1b\\"; }
};

// Colours 8-15 by SGR 90-97, so that no bold face comes with them, except
// on an ANSI-BBS terminal, whose bright colours are bold (and bright
// backgrounds blink, where it has been told iCE colours).
class Osc4Emitter final : public PaletteEmitter {
  public:
    explicit Osc4Emitter(const TerminalProfile& profile)
        : PaletteEmitter(profile, AnsiColours(profile.bbs, profile.iceBlink)) {}

  private:
    // One setting per colour: not every terminal takes several in one.
    void setColour(uint8_t entry, uint32_t rgb, std::string& out) const override {
        out += "\x1b]4;";
        appendNumber(out, entry);
        out += ";rgb:";
        appendHexByte(out, rgb >> 16);
        out += '/';
        appendHexByte(out, rgb >> 8);
        out += '/';
        appendHexByte(out, rgb);
        out += "\x1b\\";
    }
};

}  // namespace

std::unique_ptr<TerminalEmitter> makePaletteEmitter(const TerminalProfile& profile) {
    if (profile.depth == ColourDepth::linuxConsole)
        return std::make_unique<ConsoleEmitter>(profile);
    return std::make_unique<Osc4Emitter>(profile);
}

}  // namespace arblex
