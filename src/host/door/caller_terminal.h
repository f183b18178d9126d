// What a caller's terminal type says of it: an ANSI-BBS terminal (SyncTERM,
// NetRunner, IcyTERM and those that call themselves ANSI) gets the PC's own
// bytes in 16 colours; any other type is looked up in terminfo, as a local
// terminal's would be, in UTF-8.
#pragma once
#include <string>

#include "host/terminal/terminal_profile.h"

namespace arblex {

bool isBbsTerminalType(const std::string& type);
// Whether the type names a terminal of the family that takes ESC [?33h (blink
// as a bright background): SyncTERM, NetRunner, IcyTERM, CTerm. A plain
// "ANSI" may be any terminal, and one that ignores it would blink the art.
bool takesIceColours(const std::string& type);
// An empty type (the caller said none) is taken as ANSI-BBS: a board's caller.
TerminalFacts callerTerminalFacts(const std::string& type);

}  // namespace arblex
