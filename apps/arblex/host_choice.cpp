/*
 * Turns the command line into HostArguments and settles which host shows the issue.
 * parseHostArguments only records wishes and reports contradictions through its error text; it
 * opens nothing and looks at no device. The caller checks error, then help, sends door requests
 * their own way by isDoorRequest, and passes the rest to chooseHost with what it knows of the
 * terminal. Nothing is shared between the calls but the request itself.
 */
#include "host_choice.h"

#include "command/command_line.h"

namespace arblex {

const char hostUsage[] =
    "usage: arblex [--terminal [--colors=24bit|256|16|linux] [--keep-palette]\n"
    "                          [--pictures | --cells] |\n"
    "               --window [--square-pixels] [--full-screen] |\n"
    "               --door32 FILE | --door | --telnet]\n"
    "  --terminal       show the issue in this terminal (the default when standard\n"
    "                   input and output are a terminal)\n"
    "  --colors=DEPTH   the terminal's colours, when it cannot say them itself\n"
    "                   (over ssh, for one): 24bit, 256, 16 or linux (the console)\n"
    "  --keep-palette   never set the terminal's 16 colours (a terminal that says\n"
    "                   them has them set for the fades, and back at the end)\n"
    "  --pictures       draw the window's picture (sixel or kitty graphics) in this\n"
    "                   terminal, however slowly it answered, even inside tmux\n"
    "  --cells          draw cells only (pictures are drawn where a local terminal\n"
    "                   says it can)\n"
    "  --window         show it in a window, as a VGA monitor would (the default\n"
    "                   otherwise, when a display is available)\n"
    "  --square-pixels  in the window, 720x400 unstretched instead of at 4:3\n"
    "  --full-screen    start the window full screen (Alt+Enter or F11 toggles)\n"
    "  --door32 FILE    a board's door: the caller's connection as DOOR32.SYS names it\n"
    "  --door           a board's door: the caller on standard input and output, raw\n"
    "  --telnet         a telnet caller on standard input and output (a socket)\n"
    "  --help           this text\n"
    "  --version        the program's name and version\n"
    "Once the question is answered, M silences the sound and brings it back; in\n"
    "the window F1 lists the keys and gestures. F12 writes a picture of the\n"
    "window's screen, arblex-NNN.png, into the current directory.\n";

// Parsing goes on after an error, so a later one in the loop replaces the message of an earlier
// one. Any text in error means the other fields should not be used.
HostArguments parseHostArguments(int argc, const char* const* argv) {
    HostArguments args;
    // These two remember that an option for one host was seen. The check waits until after the
    // loop, so "--square-pixels --terminal" and "--terminal --square-pixels" are refused alike.
    bool windowOption = false;
    bool terminalOption = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--terminal" || arg == "--window") {
            const HostRequest request =
                arg == "--window" ? HostRequest::window : HostRequest::terminal;
            // Naming the same host twice is accepted; only a different earlier request is a
            // conflict. This also catches --window after a door form.
            if (args.request != HostRequest::automatic && args.request != request) {
                args.error = "--terminal and --window exclude each other";
            }
            args.request = request;
        } else if (arg == "--door32" || arg == "--door" || arg == "--telnet") {
            const HostRequest request = arg == "--door32" ? HostRequest::door32
                                        : arg == "--door" ? HostRequest::door
                                                          : HostRequest::telnet;
            if (args.request != HostRequest::automatic && args.request != request)
                args.error = arg + " excludes --terminal, --window and the other door forms";
            args.request = request;
            if (request == HostRequest::door32) {
                if (i + 1 >= argc) {
                    args.error = "--door32 needs the DOOR32.SYS file";
                } else {
                    // The next argument is taken as the file whatever it looks like, and the
                    // increment keeps the loop from reading it as an option.
                    args.dropFile = argv[++i];
                }
            }
        } else if (arg == "--square-pixels") {
            args.shape = PixelShape::square;
            windowOption = true;
        } else if (arg == "--full-screen") {
            args.fullScreen = true;
            windowOption = true;
        } else if (arg.rfind("--colors=", 0) == 0) {
            // 9 is the length of "--colors=", so "--colors=256" looks up "256". An unknown name
            // leaves colours empty, which without the error would look the same as the option not
            // being given.
            args.colours = colourDepthNamed(arg.substr(9));
            if (!args.colours) args.error = "unknown colour depth in " + shownArgument(arg);
            terminalOption = true;
        } else if (arg == "--pictures" || arg == "--cells") {
            const PictureRequest request =
                arg == "--pictures" ? PictureRequest::pictures : PictureRequest::cells;
            if (args.pictures != PictureRequest::automatic && args.pictures != request) {
                args.error = "--pictures and --cells exclude each other";
            }
            args.pictures = request;
            terminalOption = true;
        } else if (arg == "--keep-palette") {
            args.keepPalette = true;
            terminalOption = true;
        } else if (arg == "--help" || arg == "-h") {
            args.help = true;
        } else {
            args.error = unknownArgument(arg);
        }
    }
    // With no host requested these options pass, since the window may still be chosen later; they
    // have no effect if it is the terminal. An error from the loop is kept, as it is closer to
    // what was typed.
    if (windowOption && (args.request == HostRequest::terminal || isDoorRequest(args.request)) &&
        args.error.empty()) {
        args.error = "--square-pixels and --full-screen are for the window";
    }
    // Door requests are let through here, because runDoor passes the colours and the palette
    // choice on to the caller's line.
    if (terminalOption && args.request == HostRequest::window && args.error.empty()) {
        args.error = "--colors, --keep-palette, --pictures and --cells are for the terminal";
    }
    return args;
}

bool isDoorRequest(HostRequest request) {
    return request == HostRequest::door32 || request == HostRequest::door ||
           request == HostRequest::telnet;
}

// displayAvailable is called at most once, and only as the last resort. That matters because
// runArblex passes openTheWindow, which really opens the window rather than just asking. For an
// explicit --window it is not called, so the caller has to open the window itself.
Host chooseHost(HostRequest request, bool inputIsTerminal, bool outputIsTerminal,
                bool (*displayAvailable)()) {
    if (request == HostRequest::terminal) return Host::terminal;
    if (request == HostRequest::window) return Host::window;
    // Both ends must be terminals: with output piped elsewhere and input still a terminal, the
    // display is tried instead. A door request would be treated like no request here, so runArblex
    // handles those first.
    if (inputIsTerminal && outputIsTerminal) return Host::terminal;
    return displayAvailable() ? Host::window : Host::none;
}

}  // namespace arblex
