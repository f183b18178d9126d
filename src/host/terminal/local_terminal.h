// This process's own terminal as the session's transport: standard input and
// output in raw modes, its signals (stop and resume, SIGWINCH, the ends),
// standard error kept off the screen, the terminal restored on every way out.
#pragma once
#include <optional>
#include <string>

#include "host/terminal/ansi_session.h"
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

}  // namespace arblex
