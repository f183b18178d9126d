/*
 * Gathers signals, a lost connection and a one-second timer behind one epoll descriptor, so that
 * handleEvents deals with them in ordinary code instead of in a signal handler. A limit or a
 * signal leads to beginEnding, after which each tick may queue an Esc until the closing screen
 * shows or the time for the ending runs out. Signals and limits count only once start has run.
 */
#include "host/door/caller_line.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>

#include "dos/keyboard.h"
#include "dos/process.h"

namespace arblex {
namespace {

std::string callEndText = "closing screen";
int signalWrite = -1;

// An ending that the program does not finish by then (a caller who reads
// nothing, say) is cut short.
constexpr auto endingLimit = std::chrono::seconds(30);
constexpr uint8_t escape = 27;

// Does no more than write, which may be called from a signal handler; errno is put back because
// the interrupted code may be about to read it. The pipe is non-blocking, so a full one loses the
// byte rather than hanging the process.
void onSignal(int signal) {
    int saved = errno;
    char number = static_cast<char>(signal);
    [[maybe_unused]] ssize_t ignored = ::write(signalWrite, &number, 1);
    errno = saved;
}

void addToEpoll(int epoll, int fd) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event);
}

void drain(int fd) {
    char chunk[256];
    while (::read(fd, chunk, sizeof chunk) > 0) {
    }
}

}  // namespace

void setCallEnd(const std::string& how) {
    callEndText = how;
}

const std::string& callEnd() {
    return callEndText;
}

CallerLine::CallerLine(StreamTransport& stream, CallerLimits limits)
    : stream_(stream), limits_(limits) {
    ::pipe2(signalPipe_, O_CLOEXEC | O_NONBLOCK);
    ::pipe2(gonePipe_, O_CLOEXEC | O_NONBLOCK);
    timer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    events_ = ::epoll_create1(EPOLL_CLOEXEC);
    for (int fd : {signalPipe_[0], gonePipe_[0], timer_}) addToEpoll(events_, fd);
    stream_.setGoneSignal(gonePipe_[1]);
}

CallerLine::~CallerLine() {
    for (int fd : {events_, signalPipe_[0], signalPipe_[1], gonePipe_[0], gonePipe_[1], timer_})
        if (fd >= 0) ::close(fd);
}

void CallerLine::start() {
    // Set before the handlers are installed, since a signal may arrive right after the first
    // sigaction.
    signalWrite = signalPipe_[1];
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) ::sigaction(s, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    started_ = lastKey_ = std::chrono::steady_clock::now();
    // Once a second: the limits, and the ending's next Esc.
    itimerspec every{{1, 0}, {1, 0}};
    ::timerfd_settime(timer_, 0, &every, nullptr);
    if (limits_.idle.count() > 0) stream_.setStallLimit(limits_.idle);
}

ssize_t CallerLine::read(uint8_t* bytes, size_t size) {
    ssize_t n = stream_.read(bytes, size);
    if (n > 0) lastKey_ = std::chrono::steady_clock::now();
    if (n < 0) setCallEnd("caller gone");
    return n;
}

void CallerLine::beginEnding(const std::string& how) {
    // The first reason stands: a SIGTERM after "idle" neither changes the text nor restarts the
    // ending's clock.
    if (ending_) return;
    ending_ = true;
    endingSince_ = std::chrono::steady_clock::now();
    setCallEnd(how);
    // What is left goes out in a bounded time, or the caller is taken as gone.
    stream_.setStallLimit(std::chrono::seconds(10));
    // Sends the first Esc now, not at the next timer beat; ending_ is already set, so tick does
    // not call back here.
    tick();
}

void CallerLine::tick() {
    const auto now = std::chrono::steady_clock::now();
    if (!ending_) {
        // When both limits are reached in the same tick, "idle" is kept, as the second beginEnding
        // returns at once.
        if (limits_.idle.count() > 0 && now - lastKey_ >= limits_.idle) beginEnding("idle");
        if (limits_.timeLeft.count() > 0 && now - started_ >= limits_.timeLeft)
            beginEnding("time up");
        return;
    }
    if (now - endingSince_ > endingLimit) exitProgram(1);
    // Esc answers the question, leaves an article and, at the menu, ends the reading.
    const bool closing = limits_.closingShown != nullptr && limits_.closingShown();
    // While a key is still waiting no Esc is added, so a slow program does not find a pile of
    // them.
    if (!closing && !keyWaiting()) queueKeyCode(escape);
}

void CallerLine::handleEvents() {
    uint64_t expirations = 0;
    // Reading clears the timer's count, without which the epoll descriptor would stay readable.
    // Several missed seconds make one tick.
    if (::read(timer_, &expirations, sizeof expirations) > 0) tick();
    char chunk[64];
    for (ssize_t n; (n = ::read(signalPipe_[0], chunk, sizeof chunk)) > 0;) {
        for (ssize_t i = 0; i < n; ++i) {
            if (chunk[i] == SIGHUP) {  // the board hung up on the caller
                setCallEnd("caller gone");
                exitProgram(128 + SIGHUP);
            }
            beginEnding(chunk[i] == SIGTERM ? "server closing" : "ended by signal");
        }
    }
    char byte = 0;
    if (::read(gonePipe_[0], &byte, 1) > 0 || stream_.gone()) {
        drain(gonePipe_[0]);
        setCallEnd("caller gone");
        exitProgram(1);
    }
}

}  // namespace arblex
