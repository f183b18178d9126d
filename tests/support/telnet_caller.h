// A scripted telnet caller: it answers the door's options as a BBS client
// would (its type, its window size), takes the protocol out of what comes
// and shows the rest on a real terminal emulator, answering its reports.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "vterm_screen.h"

namespace arblex {

struct CallerSide {
    std::string type = "xterm-256color";  // "" says none
    int columns = 80, rows = 25;          // 0: says no size
    bool cp437 = false;                   // shows bytes as the PC's glyphs
    bool telnet = true;                   // false: raw bytes (a stdio door)
};

class TelnetCaller {
  public:
    // fd: a connected socket, owned from here on.
    TelnetCaller(int fd, CallerSide side);
    ~TelnetCaller();
    TelnetCaller(const TelnetCaller&) = delete;
    TelnetCaller& operator=(const TelnetCaller&) = delete;

    // Keys, 0xFF doubled as telnet has it.
    void send(const std::string& keys);
    // Bytes as they are, protocol and all.
    void sendRaw(const std::string& bytes);
    // The window changes size, and the door is told.
    void resize(int columns, int rows);
    bool waitFor(const std::function<bool(const VtermScreen&)>& done,
                 std::chrono::milliseconds limit);
    bool waitForText(int row, const std::string& text, std::chrono::milliseconds limit);
    // Reads until the door closes the connection; false after the limit.
    bool waitClosed(std::chrono::milliseconds limit);
    void hangUp();

    const VtermScreen& screen() const { return screen_; }
    // What the door sent of the protocol: "WILL 1", "DO 31", "SB 24 1"...
    const std::vector<std::string>& commands() const { return commands_; }
    // Everything else it sent, as the terminal got it.
    const std::string& text() const { return text_; }
    size_t bytesRead() const { return bytesRead_; }
    bool closed() const { return closed_; }
    int fd() const { return fd_; }

  private:
    bool pump(std::chrono::milliseconds wait);
    void take(const std::string& bytes);
    void command(uint8_t verb, uint8_t option);
    void sendSize();
    int fd_;
    CallerSide side_;
    VtermScreen screen_;
    enum class State { data, iac, verb, sb, sbIac } state_ = State::data;
    uint8_t verb_ = 0;
    std::string sub_;
    std::vector<std::string> commands_;
    std::string text_;
    size_t bytesRead_ = 0;
    bool closed_ = false;
    bool sizeAsked_ = false;
};

}  // namespace arblex
