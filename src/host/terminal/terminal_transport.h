// What the ANSI session needs of the stream it speaks over: bytes in, bytes
// out, the size, wake-ups and the end. This process's terminal is one
// transport; a telnet connection and a board's handed-over socket are others.
// A new transport implements this and opens a session over itself.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace arblex {

class TerminalTransport {
  public:
    virtual ~TerminalTransport() = default;

    // Polled for input: readable when the caller's bytes, or the end, wait.
    virtual int inputDescriptor() const = 0;
    // The caller's bytes with the transport's own protocol taken out: how many,
    // 0 when none came this time (an interrupt, only negotiation), -1 once the
    // stream has ended.
    virtual ssize_t read(uint8_t* bytes, size_t size) = 0;
    // Writes all of it, from the frame writer's thread or the foreground
    // (never both at once); gives up quietly once the stream is gone.
    virtual void write(const char* data, size_t size) = 0;
    // What a crash handler may call: async-signal-safe, as much as goes out.
    virtual void writeAtCrash(const char* data, size_t size) = 0;
    // The screen's columns and rows; false when the stream cannot tell.
    virtual bool size(int& columns, int& rows) = 0;
    // The text area's pixels, where the stream says them (a pty's own size,
    // which a terminal changes with its font); false when it does not.
    virtual bool pixelSize(int& /*width*/, int& /*height*/) { return false; }

    // A descriptor readable when the transport has news of its own (signals,
    // the caller's time up), handled by handleEvents between waits; -1: none.
    virtual int eventDescriptor() const { return -1; }
    virtual void handleEvents() {}
    // The byte that ends the program as an interrupt would, or -1: Ctrl-C is
    // read as a key-like byte so that it stops this program alone.
    virtual int interruptByte() const { return 0x03; }
};

}  // namespace arblex
