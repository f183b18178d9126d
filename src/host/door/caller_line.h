// A caller's connection as this process sees it: the stream (plain or
// telnet) with what a node adds around it. SIGTERM, the caller idle too long
// or their minutes up end the reading as Esc at the menu does, through the
// closing screen; a hang-up or a lost connection ends it at once. Each call
// leaves one line saying how it went.
#pragma once
#include <chrono>
#include <string>

#include "host/terminal/stream_transport.h"

namespace arblex {

struct CallerLimits {
    std::chrono::seconds idle{0};      // no key for this long ends the call; 0: never
    std::chrono::seconds timeLeft{0};  // the board's minutes left; 0: no limit
    bool (*closingShown)() = nullptr;  // the program shows its closing screen
};

// How the call ended, for its line: "closing screen" (the caller left),
// "idle", "time up", "server closing", "caller gone", "refused: ...".
void setCallEnd(const std::string& how);
const std::string& callEnd();

class CallerLine final : public TerminalTransport {
  public:
    CallerLine(StreamTransport& stream, CallerLimits limits);
    ~CallerLine() override;
    CallerLine(const CallerLine&) = delete;
    CallerLine& operator=(const CallerLine&) = delete;

    int inputDescriptor() const override { return stream_.inputDescriptor(); }
    ssize_t read(uint8_t* bytes, size_t size) override;
    void write(const char* data, size_t size) override { stream_.write(data, size); }
    void writeAtCrash(const char* data, size_t size) override { stream_.writeAtCrash(data, size); }
    bool size(int& columns, int& rows) override { return stream_.size(columns, rows); }
    int eventDescriptor() const override { return events_; }
    void handleEvents() override;

    // Signals are caught from here on; the clock starts.
    void start();
    // The closing screen, then the end: Esc is pressed for the caller until
    // the program shows it.
    void beginEnding(const std::string& how);

  private:
    void tick();

    StreamTransport& stream_;
    CallerLimits limits_;
    int events_ = -1;  // epoll over the three below
    int signalPipe_[2] = {-1, -1};
    int gonePipe_[2] = {-1, -1};
    int timer_ = -1;
    std::chrono::steady_clock::time_point started_{}, lastKey_{}, endingSince_{};
    bool ending_ = false;
};

}  // namespace arblex
