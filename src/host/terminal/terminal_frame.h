// Paints the virtual text display into a terminal: only the cells that look
// different from what the terminal already shows, in the colours the
// terminal has, with rows that moved as a block scrolled by the terminal.
// What changed is the damage's to find, how it is said the emitter's.
#pragma once
#include <memory>
#include <string>

#include "host/terminal/screen_damage.h"
#include "host/terminal/terminal_emitter.h"
#include "host/terminal/terminal_profile.h"
#include "pc/display_snapshot.h"

namespace arblex {

class TerminalFrame {
  public:
    TerminalFrame();  // 24-bit colour, no scrolling by the terminal
    explicit TerminalFrame(const TerminalProfile& profile);
    // Appends what brings the terminal up to date; nothing when nothing changed.
    void paint(const DisplaySnapshot& display, std::string& out);
    // The terminal's contents are unknown (cleared, resized): repaint everything.
    void invalidate();
    unsigned long scrollsSent() const { return scrollsSent_; }

  private:
    void resolve(const DisplaySnapshot& display, Cells& next) const;

    std::unique_ptr<TerminalEmitter> emitter_;
    ScreenDamage damage_;
    unsigned long scrollsSent_ = 0;
};

// Every cell of the display in the terminal's own colours, cell by cell: what
// stays on screen once a terminal whose palette was set has its own back.
std::string pictureInOwnColours(const TerminalProfile& profile, const DisplaySnapshot& display);

}  // namespace arblex
