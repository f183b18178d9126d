// A telnet connection (RFC 854) as the session's transport: the door offers
// to echo and to suppress go-ahead, asks for the window size (NAWS) and the
// terminal type (TTYPE), and goes binary both ways. libtelnet parses what
// the caller sends; an option it was not offered is refused, and nothing of
// the protocol reaches the keys. 0xFF in a frame is a CP437 glyph, so it goes
// out doubled.
#pragma once
#include <chrono>
#include <mutex>
#include <string>

#include "host/terminal/stream_transport.h"

struct telnet_t;
union telnet_event_t;

namespace arblex {

class TelnetTransport final : public StreamTransport {
  public:
    // fd: the connected socket, for both ways. negotiate: false for a
    // connection a board has negotiated already (it keeps its options).
    TelnetTransport(int fd, bool negotiate);
    ~TelnetTransport() override;
    TelnetTransport(const TelnetTransport&) = delete;
    TelnetTransport& operator=(const TelnetTransport&) = delete;

    // Reads the caller's answers until the type and size are known or the
    // wait is over; a caller that says neither is 80x25 of unknown type.
    void awaitAnswers(std::chrono::milliseconds wait);
    const std::string& terminalType() const { return type_; }
    bool sizeSaid() const { return sizeSaid_; }
    // From here on a window size change is a resize of the session.
    void sessionStarted() { started_ = true; }

    ssize_t read(uint8_t* bytes, size_t size) override;
    void write(const char* data, size_t size) override;
    int interruptByte() const override { return 0x03; }

    // Bytes of subnegotiation and option storms refused (for the log).
    unsigned long refused() const { return refused_; }

  private:
    static void onEvent(telnet_t* telnet, telnet_event_t* event, void* self);
    void event(telnet_event_t& event);
    void data(const char* bytes, size_t size);
    void flushControl();

    telnet_t* telnet_ = nullptr;
    bool negotiate_;
    std::string type_;
    bool sizeSaid_ = false;
    bool started_ = false;
    bool skipping_ = false;  // inside a subnegotiation too long to hold
    bool afterCr_ = false;   // a CR's NUL or LF is part of the Enter
    unsigned long refused_ = 0;
    // What read() hands the session, filled by the parser's data events.
    uint8_t* out_ = nullptr;
    size_t outSize_ = 0;
    // Replies to the caller's options, sent between frames.
    std::mutex controlMutex_;
    std::string control_;
    std::mutex wireMutex_;
};

}  // namespace arblex
