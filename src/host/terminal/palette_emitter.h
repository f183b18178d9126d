// Terminals whose 16 colours can be set: the Linux console (ESC ] P n rrggbb)
// and those that said their colours when asked at start (OSC 4). Cells keep
// the 16 colour indices they were painted with, and a fade sets the
// terminal's colours instead: a few dozen bytes per colour that changed
// rather than a repaint of every cell.
#pragma once
#include <memory>

#include "host/terminal/terminal_emitter.h"

namespace arblex {

std::unique_ptr<TerminalEmitter> makePaletteEmitter(const TerminalProfile& profile);

// Gives the console its boot palette back.
constexpr char consolePaletteReset[] = "\x1b]R";

}  // namespace arblex
