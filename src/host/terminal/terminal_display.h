// The terminal as the VGA's monitor and keyboard: raw input decoded into DOS
// key codes, frames painted at the retrace, the terminal restored on every way out.
#pragma once
#include <string>

namespace arblex {

// Checks that standard input and output are a terminal of at least 80x25,
// then takes it over. On failure nothing has been drawn and error says why.
bool openTerminalDisplay(std::string& error);
// Paints the last frame and gives the terminal back, leaving the picture in place.
void closeTerminalDisplay();

struct TerminalStats {
    unsigned long long bytesWritten;
    unsigned long framesWritten;
    unsigned long framesSkipped;
};
TerminalStats terminalStats();

}  // namespace arblex
