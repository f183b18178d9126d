// The command line: which host shows the issue, and how the window looks.
#pragma once
#include <optional>
#include <string>

#include "host/terminal/picture_choice.h"
#include "host/terminal/terminal_profile.h"
#include "pc/text_raster/screen_geometry.h"

namespace arblex {

enum class HostRequest { automatic, terminal, window };
enum class Host { terminal, window, none };

struct HostArguments {
    HostRequest request = HostRequest::automatic;
    PixelShape shape = PixelShape::monitor;
    bool fullScreen = false;
    std::optional<ColourDepth> colours;                   // the terminal's, when forced
    bool keepPalette = false;                             // the terminal's 16 colours are never set
    PictureRequest pictures = PictureRequest::automatic;  // --pictures, --cells
    bool help = false;
    std::string error;  // not empty: the command line is wrong
};

HostArguments parseHostArguments(int argc, const char* const* argv);
extern const char hostUsage[];

// Without a request: the terminal when standard input and output are one,
// otherwise a window when a display is available, otherwise none (the caller
// says what is missing).
Host chooseHost(HostRequest request, bool inputIsTerminal, bool outputIsTerminal,
                bool (*displayAvailable)());

}  // namespace arblex
