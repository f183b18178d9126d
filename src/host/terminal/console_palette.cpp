#include "host/terminal/console_palette.h"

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

// Glyphs as UTF-8, or in a locale that has no UTF-8 as the console's own bytes.
class ConsoleEmitter final : public TerminalEmitter {
  public:
    explicit ConsoleEmitter(const TerminalProfile& profile)
        : TerminalEmitter(profile, profile.cp437Bytes ? consoleGlyphs() : utf8Glyphs()) {}
    // Attribute colour c is console colour ansiOfTextColour(c), whatever the DAC holds.
    void resolve(const uint8_t*, uint32_t foregrounds[16], uint32_t backgrounds[8]) const override {
        for (uint8_t c = 0; c < 16; ++c) foregrounds[c] = ansiOfTextColour(c);
        for (uint8_t c = 0; c < 8; ++c) backgrounds[c] = ansiOfTextColour(c);
    }
    // The console shows colours 8-15 as foregrounds through the bold attribute.
    void foreground(uint32_t index, std::string& out) const override {
        out += index < 8 ? "22;3" : "1;3";
        appendNumber(out, index & 7);
    }
    void background(uint32_t index, std::string& out) const override {
        out += '4';
        appendNumber(out, index & 7);
    }
    void paletteChanges(const uint8_t* dac, std::string& out) override {
        bool any = false;
        for (uint8_t c = 0; c < 16; ++c) {
            uint32_t rgb = dacColour(dac, dacEntryOfColour(c));
            uint8_t entry = ansiOfTextColour(c);
            if (known_ && sent_[entry] == rgb) continue;
            sent_[entry] = rgb;
            out += "\x1b]P";
            out += "0123456789abcdef"[entry];
            appendHexByte(out, rgb >> 16);
            appendHexByte(out, rgb >> 8);
            appendHexByte(out, rgb);
            any = true;
        }
        known_ = true;
        // The console ends each setting after its seventh digit; other terminals
        // would read on to a string terminator, so one is sent (the console ignores it).
        if (any) out += "\x1b\\";
    }
    void forget() override {
        TerminalEmitter::forget();
        known_ = false;
    }

  private:
    std::array<uint32_t, 16> sent_{};
    bool known_ = false;
};

}  // namespace

std::unique_ptr<TerminalEmitter> makeConsoleEmitter(const TerminalProfile& profile) {
    return std::make_unique<ConsoleEmitter>(profile);
}

}  // namespace arblex
