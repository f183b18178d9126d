// How the colours of cells are said to one kind of terminal. The frame finds
// which cells changed; an emitter only turns colours into SGR parameters.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "host/terminal/terminal_profile.h"

namespace arblex {

class ColourEmitter {
  public:
    virtual ~ColourEmitter() = default;
    // What the 16 attribute colours as foregrounds, and the 8 as backgrounds,
    // show as under this DAC. Equal values look alike on this terminal.
    virtual void resolve(const uint8_t* dac, uint32_t foregrounds[16],
                         uint32_t backgrounds[8]) const = 0;
    // Append SGR parameters (no CSI, no final 'm').
    virtual void foreground(uint32_t value, std::string& out) const = 0;
    virtual void background(uint32_t value, std::string& out) const = 0;
    // Sent before the cells of a frame: the terminal's own palette, where it has one to set.
    virtual void paletteChanges(const uint8_t* /*dac*/, std::string& /*out*/) {}
    // The terminal's palette is unknown again.
    virtual void forget() {}
};

std::unique_ptr<ColourEmitter> makeColourEmitter(const TerminalProfile& profile);

void appendNumber(std::string& out, unsigned value);

}  // namespace arblex
