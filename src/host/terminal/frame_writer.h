// Writes frames to the terminal from a thread of its own, so that a terminal
// that reads slowly holds up neither the fades nor the keys: while one frame
// is still going out no other is painted, and the next one carries every
// change made meanwhile.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace arblex {

class FrameWriter {
  public:
    FrameWriter() = default;
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;
    ~FrameWriter() { stop(); }

    void start(int fd);
    // Frames go to sink, which writes all it is given (or gives up on a lost stream).
    void start(std::function<void(const char*, size_t)> sink);
    // True while the last frame submitted is still being written.
    bool busy();
    // Hands the frame over (taking its bytes); waits first if one is going out.
    void submit(std::string& frame);
    // Returns once everything submitted has been written.
    void drain();
    void stop();

  private:
    void run();

    std::function<void(const char*, size_t)> sink_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string pending_;
    bool writing_ = false;
    bool stopping_ = false;
};

// Writes all bytes, retrying after interrupts; gives up on other errors.
// Async-signal-safe.
void writeFully(int fd, const char* data, size_t size);

}  // namespace arblex
