#include "host/terminal/stream_transport.h"

#include "host/terminal/frame_writer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace arblex {

ssize_t StreamTransport::read(uint8_t* bytes, size_t size) {
    ssize_t n = ::read(input_, bytes, size);
    if (n > 0) return n;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    markGone();
    return -1;
}

bool StreamTransport::writeRaw(const char* data, size_t size) {
    while (size > 0 && !gone()) {
        ssize_t n = ::write(output_, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            bytesSent_.fetch_add(static_cast<unsigned long long>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd fd{output_, POLLOUT, 0};
            ::poll(&fd, 1, -1);
        } else {
            markGone();
        }
    }
    return !gone();
}

void StreamTransport::write(const char* data, size_t size) {
    writeRaw(data, size);
}

void StreamTransport::writeAtCrash(const char* data, size_t size) {
    writeFully(output_, data, size);
}

bool StreamTransport::size(int& columns, int& rows) {
    columns = columns_.load();
    rows = rows_.load();
    return true;
}

void StreamTransport::setSize(int columns, int rows) {
    columns_.store(columns);
    rows_.store(rows);
}

}  // namespace arblex
