// Brings the hosts up for the program and runs it: the command line picks the
// terminal or the window, the SDL2 audio output is installed as the sound
// hardware, and the clean-up is arranged for every way out.
#pragma once

namespace arblex {

// The process's exit status. Wrong arguments, or a host that cannot run, are
// reported on standard error before anything is drawn.
int runArblex(int argc, char** argv);

}  // namespace arblex
