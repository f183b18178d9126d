// How changes are sent to one kind of terminal: its colours as SGR
// parameters, the order the changed cells go out in (row by row or colour by
// colour, whichever is shorter), its glyph bytes, its scrolling and its
// cursor. The frame finds what changed; one emitter per terminal profile
// says it. A new output form is a new emitter.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/terminal/cell_writer.h"
#include "host/terminal/glyph_tables.h"
#include "host/terminal/screen_damage.h"
#include "host/terminal/terminal_profile.h"

namespace arblex {

class TerminalEmitter {
  public:
    TerminalEmitter(const TerminalProfile& profile, const GlyphTable& glyphs);
    virtual ~TerminalEmitter() = default;

    // What the 16 attribute colours show as under this DAC, as foregrounds
    // and as backgrounds (8-15 where attribute bit 7 is set: a bright
    // background, as the VGA shows it with blinking off). Equal values look
    // alike on this terminal.
    virtual void resolve(const uint8_t* dac, uint32_t foregrounds[16],
                         uint32_t backgrounds[16]) const = 0;
    // Sent before the cells of a frame: the terminal's own palette, where it has one to set.
    virtual void paletteChanges(const uint8_t* /*dac*/, std::string& /*out*/) {}
    // The terminal's colours, cursor and palette are unknown again.
    virtual void forget();

    void beginFrame() { painting_ = false; }
    bool scrolls() const { return scroll_ != ScrollForm::none; }
    // Moves rows as a block by the terminal's scrolling inside a region.
    void scroll(const ScrollMove& move, std::string& out);
    // Paints the changed cells of next over shown.
    void paintChanges(const Cells& next, const CellMask& changed, std::string& out);
    void placeCursor(bool visible, int row, int column, std::string& out);

  protected:
    // Append SGR parameters (no CSI, no final 'm').
    virtual void foreground(uint32_t value, std::string& out) const = 0;
    virtual void background(uint32_t value, std::string& out) const = 0;

  private:
    struct ColourState {  // the terminal's current colours
        bool known = false;
        uint32_t foreground = 0;
        uint32_t background = 0;
    };
    void hideCursor(std::string& out);
    bool showsInCurrentColours(const Cell& cell) const;
    void appendColours(const Cell& cell, std::string& out) const;
    // The bytes appendColours would write, from the lengths of each value's parameters.
    size_t coloursCost(const Cell& cell) const;
    size_t parameterLength(uint32_t value, bool asForeground) const;
    void emitColours(const Cell& cell, std::string& out);
    void paintInOrder(const Cells& next, const CellMask& changed, bool byColour, std::string& out);
    bool bridgeTo(const Cells& next, const CellMask& pending, CellWriter& writer, int row,
                  int column);

    struct ParameterLength {
        uint32_t value;
        bool foreground;
        size_t length;
    };
    mutable std::vector<ParameterLength> lengths_;  // the few values a screen has

    const GlyphTable& glyphs_;
    ScrollForm scroll_;
    bool repeatGlyph_;
    ColourState colours_;
    bool painting_ = false;  // cells were written in this frame
    int cursorState_ = -1;   // -1 unknown, 0 hidden, 1 shown at cursorAt_
    int cursorAt_ = -1;
};

std::unique_ptr<TerminalEmitter> makeTerminalEmitter(const TerminalProfile& profile);

// ANSI colour 0..15 as an SGR parameter: 30-37 and 90-97 for a foreground,
// 40-47 and 100-107 for a background.
void appendAnsiColour(std::string& out, uint32_t index, bool foreground);
// ANSI colour 0..15 as a foreground the console's way: 30-37, bold for 8-15.
void appendBoldForBright(std::string& out, uint32_t index);
// ANSI colours 0..15 as SGR parameters, the way this terminal shows the
// bright ones. Foregrounds: 30-37 and 90-97, or bold for 8-15 (the console,
// an ANSI-BBS terminal). Backgrounds: 40-47 and 100-107, or by blink (40-47,
// blink for 8-15) where blink shows a bright background: the console, an
// ANSI-BBS terminal after ESC [?33h. Blink is turned off again only once it
// has been on, so that art without bright backgrounds keeps its bytes.
class AnsiColours {
  public:
    AnsiColours(bool boldForBright, bool blinkForBright)
        : boldForBright_(boldForBright), blinkForBright_(blinkForBright) {}
    void foreground(std::string& out, uint32_t index) const;
    void background(std::string& out, uint32_t index) const;
    void forget() { blinkSent_ = false; }

  private:
    bool boldForBright_;
    bool blinkForBright_;
    mutable bool blinkSent_ = false;
};

}  // namespace arblex
