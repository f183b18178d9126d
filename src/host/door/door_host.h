// The reader as a board's door, one caller per process: a DOOR32.SYS drop
// file, standard input and output as raw bytes (a board's stdio door), or a
// telnet connection on standard input and output (one socket-activated
// connection, or a node of arblex-door). The session is the local
// terminal's; only the transport differs.
#pragma once
#include <optional>
#include <string>

#include "host/terminal/terminal_profile.h"

namespace arblex {

enum class DoorForm { door32, stdio, telnet };

struct DoorRequest {
    DoorForm form = DoorForm::telnet;
    std::string dropFile;  // for door32
    std::optional<ColourDepth> colours;
    bool keepPalette = false;
    bool issueUsesIce = false;         // the issue's art has bright backgrounds (attribute bit 7)
    bool (*closingShown)() = nullptr;  // the program has reached its closing screen
};

enum class DoorOpened {
    caller,  // the caller's session is open
    local,   // the drop file says the caller is at this terminal
    failed,  // error says why; the caller has been told where they can be
};

// Also read from the environment, set by arblex-door or a service unit:
// ARBLEX_IDLE_SECONDS (a caller idle this long is ended), ARBLEX_REPORT_FD
// (where the call's line goes; standard error otherwise).
DoorOpened openDoor(const DoorRequest& request, std::string& error);

}  // namespace arblex
