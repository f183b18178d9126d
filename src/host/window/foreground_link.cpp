/*
 * Runs the program on its own thread and carries its frames out and the window's keys in. While
 * the program waits, the waiter that run() installs publishes frames through MailboxDisplay and
 * fetches keys through LinkEvents. One mutex guards the keys, flags and figures both threads
 * touch, and the callbacks are called outside it. A quit travels as an exception: deliver() ends
 * the program, endForeground() throws, and run() catches it below program_().
 */
#include "host/window/foreground_link.h"

#include <cstdio>

#include "dos/keyboard.h"
#include "dos/process.h"
#include "host/common/display.h"
#include "host/common/frame_pacer.h"
#include "host/common/paced_waiter.h"
#include "pc/vga.h"
#include "pc/waiter.h"

namespace arblex {
namespace {

// Thrown by the process end on the foreground thread, caught where it began.
struct ForegroundEnd {
    uint8_t code;
};

[[noreturn]] void endForeground(uint8_t code) {
    throw ForegroundEnd{code};
}

// Frames go into the mailbox; the window never makes the foreground wait.
class MailboxDisplay final : public Display {
  public:
    explicit MailboxDisplay(ForegroundLink& link) : link_(link) {}
    bool busy() override { return false; }
    void finishFrame() override {}
    void show(const DisplaySnapshot& snapshot) override { link_.framePublished(snapshot); }

  private:
    ForegroundLink& link_;
};

class LinkEvents final : public EventSource {
  public:
    explicit LinkEvents(ForegroundLink& link) : link_(link) {}
    bool poll(HostClock::time_point) override { return link_.deliver(); }
    bool waitForEvents(HostClock::time_point wake) override { return link_.waitFor(wake); }

  private:
    ForegroundLink& link_;
};

}  // namespace

ForegroundLink::ForegroundLink(std::function<void()> wakePainter,
                               std::function<void(const DisplaySnapshot&)> published)
    : wakePainter_(std::move(wakePainter)), published_(std::move(published)) {}

// Waits for the thread without asking it to stop: a program that has neither ended nor been sent a
// quit blocks here.
ForegroundLink::~ForegroundLink() {
    join();
}

void ForegroundLink::start(void (*program)()) {
    program_ = program;
    thread_ = SDL_CreateThread(
        [](void* link) {
            static_cast<ForegroundLink*>(link)->run();
            return 0;
        },
        "foreground", this);
    // With no thread run() cannot report an end, so it is recorded here and ended() answers true.
    if (thread_ == nullptr) {
        std::fprintf(stderr, "arblex: cannot start the program: %s\n", SDL_GetError());
        std::lock_guard<std::mutex> hold(lock_);
        ended_ = true;
        exitCode_ = 1;
    }
}

void ForegroundLink::join() {
    if (thread_ != nullptr) SDL_WaitThread(thread_, nullptr);
    thread_ = nullptr;
}

void ForegroundLink::run() {
    MailboxDisplay display(*this);
    FramePacer pacer(display);
    LinkEvents events(*this);
    PacedWaiter waiter(pacer, events);
    installWaiter(&waiter);
    installProcessEnd(endForeground);
    int code = 0;
    try {
        program_();
    } catch (const ForegroundEnd& end) {
        code = end.code;
    }
    pacer.present(true);  // the last screen stays in the window
    // The waiter and all it refers to live on this stack, so it must be uninstalled before run()
    // returns.
    installProcessEnd(nullptr);
    installWaiter(nullptr);
    {
        // Set after the last present, so whoever sees ended() true already has the final frame in
        // the mailbox and can read the exit code.
        std::lock_guard<std::mutex> hold(lock_);
        ended_ = true;
        exitCode_ = code;
        dropped_ = pacer.framesDropped();
    }
    wakePainter_();
}

void ForegroundLink::sendKeys(const std::vector<uint8_t>& codes) {
    if (codes.empty()) return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        keys_.insert(keys_.end(), codes.begin(), codes.end());
    }
    arrived_.notify_one();
}

void ForegroundLink::requestQuit() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        quitRequested_ = true;
    }
    arrived_.notify_one();
}

bool ForegroundLink::ended() {
    std::lock_guard<std::mutex> hold(lock_);
    return ended_;
}

int ForegroundLink::exitCode() {
    std::lock_guard<std::mutex> hold(lock_);
    return exitCode_;
}

ForegroundStats ForegroundLink::stats() {
    std::lock_guard<std::mutex> hold(lock_);
    return {publishedCount_, dropped_, lateness_.median(), lateness_.worst()};
}

bool ForegroundLink::deliver() {
    std::vector<uint8_t> codes;
    bool quit = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        codes.swap(keys_);
        quit = quitRequested_;
    }
    // A quit wins over keys taken in the same pass: they are dropped, as the exception leaves from
    // here.
    if (quit) exitProgram(0);
    for (uint8_t code : codes) queueKeyCode(code);
    return !codes.empty();
}

bool ForegroundLink::waitFor(std::chrono::steady_clock::time_point wake) {
    {
        std::unique_lock<std::mutex> hold(lock_);
        // The predicate catches keys sent before the wait began and ignores spurious wakes. On a
        // timeout deliver() finds nothing and returns false.
        arrived_.wait_until(hold, wake, [this] { return !keys_.empty() || quitRequested_; });
    }
    return deliver();
}

void ForegroundLink::framePublished(const DisplaySnapshot& snapshot) {
    // Runs on the foreground thread before the clock is read, so a slow observer adds to the
    // lateness recorded below.
    if (published_) published_(snapshot);
    frames.publish(snapshot);
    const auto at = HostClock::now();
    {
        std::lock_guard<std::mutex> hold(lock_);
        ++publishedCount_;
        // The time since the current retrace began: were the period 14 ms and the next start 12 ms
        // away, the frame is 2 ms late.
        lateness_.record(framePeriod - (nextRetraceStart(at) - at));
    }
    wakePainter_();
}

}  // namespace arblex
