// A byte stream as the session's transport, with no protocol of its own: the
// caller's bytes as they come on one descriptor, frames out on another (the
// same socket, or a board's standard input and output). The size is what
// the caller's side said, 80x25 until told otherwise.
#pragma once
#include <atomic>
#include <chrono>

#include "host/terminal/terminal_transport.h"

namespace arblex {

class StreamTransport : public TerminalTransport {
  public:
    StreamTransport(int input, int output) : input_(input), output_(output) {}

    int inputDescriptor() const override { return input_; }
    ssize_t read(uint8_t* bytes, size_t size) override;
    void write(const char* data, size_t size) override;
    void writeAtCrash(const char* data, size_t size) override;
    bool size(int& columns, int& rows) override;

    void setSize(int columns, int rows);
    // A caller whose side takes nothing for this long is gone (a full TCP
    // window); until set, writes wait for as long as it takes.
    void setStallLimit(std::chrono::milliseconds limit) { stallLimit_.store(limit.count()); }
    // Written to (one byte) when the stream is found gone, to wake the foreground.
    void setGoneSignal(int fd) { goneSignal_ = fd; }
    // The stream ended or failed (read or write); nothing more goes out.
    bool gone() const { return gone_.load(); }
    unsigned long long bytesSent() const { return bytesSent_.load(); }

  protected:
    // Writes the bytes as they go on the wire, waiting for room as long as it
    // takes; false once the stream is gone.
    bool writeRaw(const char* data, size_t size);
    // As much as goes out without waiting: how many bytes.
    size_t writeSome(const char* data, size_t size);
    void markGone();
    int input_;
    int output_;

  private:
    std::atomic<bool> gone_{false};
    std::atomic<unsigned long long> bytesSent_{0};
    std::atomic<int> columns_{80};
    std::atomic<int> rows_{25};
    std::atomic<long long> stallLimit_{-1};
    int goneSignal_ = -1;
};

}  // namespace arblex
