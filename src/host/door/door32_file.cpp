/*
 * Turns a drop file into a Door32File or a one-line reason for refusing it. readDoor32 checks the
 * kind and size of the file before reading and passes the text to parseDoor32, which splits off
 * the first eleven lines, checks the numeric ones against a table of ranges and only then fills
 * the result. The remaining lines are neither checked nor kept.
 */
#include "host/door/door32_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

namespace arblex {
namespace {

// A drop file is a few hundred bytes; anything far larger is not one.
constexpr size_t sizeLimit = 64 * 1024;
constexpr size_t linesNeeded = 11;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Lines past the eleventh are ignored. A final newline adds no empty line: "2\n5\n" gives two
    // lines, while "2\n\n5" gives three.
    while (start < text.size() && lines.size() < linesNeeded) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The whole line a number, surrounding blanks allowed.
bool number(const std::string& line, long& value) {
    const size_t first = line.find_first_not_of(" \t");
    const size_t last = line.find_last_not_of(" \t");
    // A blank line has to be refused before the pointers are formed, as npos is no offset into it.
    if (first == std::string::npos) return false;
    const char* begin = line.data() + first;
    const char* end = line.data() + last + 1;
    auto [at, error] = std::from_chars(begin, end, value);
    // from_chars stops at the first character it cannot use, so "38400 baud" fails because at is
    // short of end. A value too large for long comes back as an error.
    return error == std::errc() && at == end;
}

}  // namespace

std::optional<Door32File> parseDoor32(const std::string& text, std::string& error) {
    const std::vector<std::string> lines = linesOf(text);
    if (lines.size() < linesNeeded) {
        error = "DOOR32.SYS has " + std::to_string(lines.size()) + " lines; it needs " +
                std::to_string(linesNeeded);
        return std::nullopt;
    }
    struct Field {
        size_t line;  // from 1
        const char* name;
        long low, high;
        long value = 0;
    };
    // The assignments below pick fields by their position in this table, so a new row belongs at
    // the end or they must change too. The bounds all fit an int, which keeps the casts from
    // losing anything.
    Field fields[] = {{1, "communication type", 0, 2},
                      {2, "handle", 0, 1'000'000},
                      {3, "baud rate", 0, 1'000'000'000},
                      {9, "minutes left", -100'000, 100'000},
                      {10, "emulation", 0, 4},
                      {11, "node", 0, 100'000}};
    for (Field& f : fields) {
        if (!number(lines[f.line - 1], f.value) || f.value < f.low || f.value > f.high) {
            error = "DOOR32.SYS line " + std::to_string(f.line) + " (" + f.name +
                    ") is not a number from " + std::to_string(f.low) + " to " +
                    std::to_string(f.high);
            return std::nullopt;
        }
    }
    Door32File file;
    file.communication = static_cast<int>(fields[0].value);
    file.handle = static_cast<int>(fields[1].value);
    file.baud = fields[2].value;
    file.minutesLeft = static_cast<int>(fields[3].value);
    file.emulation = static_cast<int>(fields[4].value);
    file.node = static_cast<int>(fields[5].value);
    if (file.communication == 1) {
        error = "DOOR32.SYS names a serial line (type 1); ARBLEX takes telnet (2) or local (0)";
        return std::nullopt;
    }
    return file;
}

std::optional<Door32File> readDoor32(const std::string& path, std::string& error) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before fstat could
    // refuse it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<size_t>(info.st_size) > sizeLimit) {
        error =
            "cannot read " + path + ": " +
            (fd < 0 ? std::strerror(errno) : "not a drop file (a regular file of 64 KB at most)");
        if (fd >= 0) ::close(fd);
        return std::nullopt;
    }
    std::string text(static_cast<size_t>(info.st_size), '\0');
    const ssize_t n = ::read(fd, text.data(), text.size());
    ::close(fd);
    // A short read keeps only what arrived; a failed one leaves no text, which parseDoor32 refuses
    // as having 0 lines.
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return parseDoor32(text, error);
}

}  // namespace arblex
