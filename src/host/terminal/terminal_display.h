// The terminal as the VGA's monitor and keyboard: raw input decoded into DOS
// key codes, frames painted at the retrace, the terminal restored on every way out.
#pragma once
#include <optional>
#include <string>

#include "host/terminal/picture_choice.h"
#include "host/terminal/terminal_profile.h"

namespace arblex {

// Checks that standard input and output are a terminal of at least 80x25
// that can place the cursor, in a locale it can show, then takes it over in
// the colours it has (or those forced). Unless keepPalette, a terminal that
// says its 16 colours has them set for fades, and given back at the end. On
// failure nothing has been drawn and error says why. A terminal that answers
// that it draws pictures, soon enough, is shown the window's picture in place
// of cells (unless pictures says otherwise).
bool openTerminalDisplay(std::optional<ColourDepth> forcedColours, bool keepPalette,
                         std::string& error, PictureRequest pictures = PictureRequest::automatic);
// Paints the last frame and gives the terminal back, leaving the picture in place.
void closeTerminalDisplay();

struct TerminalStats {
    unsigned long long bytesWritten;
    unsigned long framesWritten;
    unsigned long framesSkipped;
    unsigned long scrolls;  // moves left to the terminal's own scrolling
    unsigned long resizes;  // repaints for resizes, each for any number of them
};
TerminalStats terminalStats();

}  // namespace arblex
