// The Linux console: cells keep the 16 colour indices they were painted with,
// and a fade reprograms the console's own palette (ESC ] P n rrggbb), about
// ten bytes per colour that changed instead of a repaint of every cell.
#pragma once
#include <memory>

#include "host/terminal/terminal_emitter.h"

namespace arblex {

std::unique_ptr<TerminalEmitter> makeConsoleEmitter(const TerminalProfile& profile);

// Gives the console its boot palette back.
constexpr char consolePaletteReset[] = "\x1b]R";

}  // namespace arblex
