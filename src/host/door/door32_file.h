// A board's drop file, DOOR32.SYS: how the caller is connected (0 this
// terminal, 2 a telnet socket the board has negotiated), the socket's
// handle, the caller's minutes left and what their terminal shows.
#pragma once
#include <optional>
#include <string>

namespace arblex {

struct Door32File {
    int communication = 0;  // 0 local, 1 serial, 2 telnet
    int handle = -1;        // the socket, for telnet
    long baud = 0;
    int minutesLeft = 0;
    int emulation = 0;  // 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 Max Graphics
    int node = 0;
};

// The file's text (CRLF or LF lines); nullopt with error saying what is wrong.
std::optional<Door32File> parseDoor32(const std::string& text, std::string& error);
// Reads it from path: a regular file, of the size a drop file has.
std::optional<Door32File> readDoor32(const std::string& path, std::string& error);

}  // namespace arblex
