/*
 * Moves bytes over two descriptors that may be the same, and keeps one flag, gone_, which is set
 * once and not cleared here. Reading and both send loops set it through markGone when the stream
 * ends or fails, and the loops stop once it is set. When the output is full, writeRaw polls for
 * room while writeSome returns what went out. writeAtCrash bypasses the flag and the byte count.
 */
#include "host/terminal/stream_transport.h"

#include "host/terminal/frame_writer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace arblex {

// Returns 0 for nothing yet, try again; end of input, where ::read gives 0, becomes -1.
ssize_t StreamTransport::read(uint8_t* bytes, size_t size) {
    ssize_t n = ::read(input_, bytes, size);
    if (n > 0) return n;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    markGone();
    return -1;
}

void StreamTransport::markGone() {
    // The exchange lets only the first caller through, so the signal is one byte even if reader
    // and writer fail together.
    if (gone_.exchange(true) || goneSignal_ < 0) return;
    const char byte = 'g';
    [[maybe_unused]] ssize_t n = ::write(goneSignal_, &byte, 1);
}

namespace {

// A socket whose caller has gone gives an error here, not SIGPIPE.
ssize_t sendOnce(int fd, const char* data, size_t size, int flags) {
    ssize_t n = ::send(fd, data, size, flags | MSG_NOSIGNAL);
    // send takes only sockets; a pipe or terminal falls back to write, which has no flags.
    if (n < 0 && errno == ENOTSOCK) n = ::write(fd, data, size);
    return n;
}

}  // namespace

size_t StreamTransport::writeSome(const char* data, size_t size) {
    size_t done = 0;
    while (done < size && !gone()) {
        ssize_t n = sendOnce(output_, data + done, size - done, MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<size_t>(n);
            bytesSent_.fetch_add(static_cast<unsigned long long>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n < 0 && errno != EAGAIN) markGone();
            break;
        }
    }
    return done;
}

bool StreamTransport::writeRaw(const char* data, size_t size) {
    auto lastProgress = std::chrono::steady_clock::now();
    while (size > 0 && !gone()) {
        ssize_t n = sendOnce(output_, data, size, MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            bytesSent_.fetch_add(static_cast<unsigned long long>(n));
            lastProgress = std::chrono::steady_clock::now();
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            // Woken now and then to see whether the caller has stalled too long.
            pollfd fd{output_, POLLOUT, 0};
            ::poll(&fd, 1, 250);
            const long long limit = stallLimit_.load();
            // Counted from the last bytes taken, not from the call: with a limit of 5000, a caller
            // taking something every 4 seconds stays. A negative limit waits on.
            if (limit >= 0 &&
                std::chrono::steady_clock::now() - lastProgress > std::chrono::milliseconds(limit))
                markGone();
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
