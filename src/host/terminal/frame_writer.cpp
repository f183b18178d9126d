/*
 * One frame at a time passes between the caller and a writer thread. submit fills pending_ and
 * raises writing_, run gives the bytes to the sink and lowers it, and changed_ wakes whichever
 * side waits. Until start has run, a second submit or a drain blocks.
 */
#include "host/terminal/frame_writer.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace arblex {

void writeFully(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void FrameWriter::start(int fd) {
    start([fd](const char* data, size_t size) { writeFully(fd, data, size); });
}

void FrameWriter::start(std::function<void(const char*, size_t)> sink) {
    sink_ = std::move(sink);
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
}

bool FrameWriter::busy() {
    std::lock_guard<std::mutex> lock(mutex_);
    return writing_;
}

void FrameWriter::submit(std::string& frame) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !writing_; });
    // The caller gets the previous frame's string back, old bytes included.
    pending_.swap(frame);
    writing_ = true;
    changed_.notify_all();
}

void FrameWriter::drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !writing_; });
}

void FrameWriter::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    thread_.join();
}

void FrameWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return writing_ || stopping_; });
        // Tested before stopping_, so a frame submitted before stop still goes out.
        if (writing_) {
            // Unlocked so that busy can answer during a slow write; submit leaves pending_ alone
            // while writing_ is set.
            lock.unlock();
            sink_(pending_.data(), pending_.size());
            lock.lock();
            writing_ = false;
            changed_.notify_all();
        } else if (stopping_) {
            return;
        }
    }
}

}  // namespace arblex
