// The program's foreground on a thread of its own, and what it shares with the
// thread that owns the window: frames go one way through the mailbox at the
// retrace, keys and the request to quit come the other way.
#pragma once
#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "host/common/buffer_times.h"
#include "host/window/frame_mailbox.h"

namespace arblex {

struct ForegroundStats {
    unsigned long framesPublished = 0;
    unsigned long framesDropped = 0;
    // How long after the start of its retrace each frame was published.
    uint64_t medianLatenessNanoseconds = 0;
    uint64_t worstLatenessNanoseconds = 0;
};

class ForegroundLink {
  public:
    // Called on the foreground thread after each published frame and once it
    // has ended; it must only wake the painter.
    explicit ForegroundLink(std::function<void()> wakePainter,
                            std::function<void(const DisplaySnapshot&)> published = {});
    ~ForegroundLink();

    // Starts program() on its own thread with this link as its display and keyboard.
    void start(void (*program)());
    // Joins the thread once it has ended.
    void join();

    // From the window's thread.
    void sendKeys(const std::vector<uint8_t>& codes);
    // The program ends as on a signal in the terminal: hooks, then exit status 0.
    void requestQuit();
    bool ended();
    int exitCode();
    ForegroundStats stats();

    FrameMailbox frames;

    // From the foreground thread: queues the keys sent so far and ends the
    // program when a quit was asked for; true when keys were queued.
    bool deliver();
    // Blocks until keys, a quit or wake; true when keys were queued.
    bool waitFor(std::chrono::steady_clock::time_point wake);
    void framePublished(const DisplaySnapshot& snapshot);

  private:
    void run();

    std::function<void()> wakePainter_;
    std::function<void(const DisplaySnapshot&)> published_;
    // An SDL thread, so that what SDL keeps per thread (its error text) goes with it.
    SDL_Thread* thread_ = nullptr;
    void (*program_)() = nullptr;
    std::mutex lock_;
    std::condition_variable arrived_;
    std::vector<uint8_t> keys_;
    bool quitRequested_ = false;
    bool ended_ = false;
    int exitCode_ = 0;
    unsigned long publishedCount_ = 0;
    unsigned long dropped_ = 0;
    BufferTimes lateness_;
};

}  // namespace arblex
