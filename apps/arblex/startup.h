// Brings the hosts up for the program: the command line and the terminal are
// checked, the terminal display attached, the SDL2 audio output installed as
// the sound hardware, and the clean-up arranged for every way out.
#pragma once

namespace arblex {

// 0 when the program may run; otherwise the exit status, the reason having
// been given on standard error before anything was drawn.
int startHosts(int argc, char** argv);

}  // namespace arblex
