#include "host/common/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace arblex {

int openLogFile(const char* path, std::string& error) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        // Opening a FIFO that has no reader without blocking gives ENXIO.
        const char* reason = errno == ENXIO ? "a FIFO that nobody reads" : std::strerror(errno);
        error = std::string("arblex: cannot open ARBLEX_LOG ") + path + ": " + reason;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

}  // namespace arblex
