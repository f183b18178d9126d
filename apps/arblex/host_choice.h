// The command line: which host shows the issue, and how the window looks.
#pragma once
#include <optional>
#include <string>

#include "host/terminal/picture_choice.h"
#include "host/terminal/terminal_profile.h"
#include "pc/text_raster/screen_geometry.h"

namespace arblex {

enum class HostRequest { automatic, terminal, window, door32, door, telnet };
enum class Host { terminal, window, none };

struct HostArguments {
    HostRequest request = HostRequest::automatic;
    PixelShape shape = PixelShape::monitor;
    bool fullScreen = false;
    std::optional<ColourDepth> colours;                   // the terminal's, when forced
    bool keepPalette = false;                             // the terminal's 16 colours are never set
    PictureRequest pictures = PictureRequest::automatic;  // --pictures, --cells
    std::string dropFile;                                 // --door32's DOOR32.SYS
    bool help = false;
    std::string error;  // not empty: the command line is wrong
};

HostArguments parseHostArguments(int argc, const char* const* argv);
extern const char hostUsage[];

// A board's door or a telnet caller: one of --door32, --door, --telnet.
bool isDoorRequest(HostRequest request);

// Without a request: the terminal when standard input and output are one,
// otherwise a window when a display is available, otherwise none (the caller
// says what is missing).
Host chooseHost(HostRequest request, bool inputIsTerminal, bool outputIsTerminal,
                bool (*displayAvailable)());

}  // namespace arblex
