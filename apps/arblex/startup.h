// Brings the hosts up: the terminal presenter and the SDL2 audio output for the program: the command line and the terminal are
// checked, the display attached, the sound output installed, and the clean-up arranged for every way out.
#pragma once

namespace arblex {

// 0 when the program may run; otherwise the exit status, the reason having
// been given on standard error before anything was drawn.
int startHosts(int argc, char** argv);

}  // namespace arblex
