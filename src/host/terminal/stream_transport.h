// A byte stream as the session's transport, with no protocol of its own: the
// caller's bytes as they come on one descriptor, frames out on another (the
// same socket, or a board's standard input and output). The size is what
// the caller's side said, 80x25 until told otherwise.
#pragma once
#include <atomic>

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
    // The stream ended or failed (read or write); nothing more goes out.
    bool gone() const { return gone_.load(); }
    unsigned long long bytesSent() const { return bytesSent_.load(); }

  protected:
    // Writes the bytes as they go on the wire, waiting for room as long as it
    // takes; false once the stream is gone.
    bool writeRaw(const char* data, size_t size);
    void markGone() { gone_.store(true); }
    int input_;
    int output_;

  private:
    std::atomic<bool> gone_{false};
    std::atomic<unsigned long long> bytesSent_{0};
    std::atomic<int> columns_{80};
    std::atomic<int> rows_{25};
};

}  // namespace arblex
