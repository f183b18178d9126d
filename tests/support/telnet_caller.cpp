/*
 * Plays the calling end of a connection, with or without the Telnet protocol, against an emulated
 * terminal. Each pump reads what has arrived and passes it through a byte-wise parser that
 * separates commands from screen data. Commands are recorded and answered at once according to the
 * caller's traits, while the data goes to the text record and the screen, whose replies are sent
 * back. Nothing is read or answered unless one of the waiting methods is running.
 */
#include "telnet_caller.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "pc/cp437.h"

namespace arblex {
namespace {

constexpr uint8_t iac = 255, dont = 254, doo = 253, wont = 252, will = 251, sb = 250, se = 240;
constexpr uint8_t ttype = 24, naws = 31;

// Takes ints so that protocol constants and computed values mix freely; zero bytes are kept, as
// the string carries its own length.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

}  // namespace

TelnetCaller::TelnetCaller(int fd, CallerSide side)
    : fd_(fd),
      side_(side),
      screen_(side.columns > 0 ? side.columns : 80, side.rows > 0 ? side.rows : 25) {}

TelnetCaller::~TelnetCaller() {
    if (fd_ >= 0) ::close(fd_);
}

void TelnetCaller::sendRaw(const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test process. A send may take only part of the data, hence the loop.
        ssize_t n = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

void TelnetCaller::send(const std::string& keys) {
    std::string out;
    for (char c : keys) {
        out += c;
        // In Telnet a data byte of 255 is sent twice, or the other end would read it as the start
        // of a command.
        if (side_.telnet && static_cast<uint8_t>(c) == iac) out += c;
    }
    sendRaw(out);
}

void TelnetCaller::sendSize() {
    std::string s = bytes({iac, sb, naws});
    for (int v : {side_.columns, side_.rows}) {
        // Each value goes as two bytes, high byte first, and a 255 among them is doubled: 80
        // columns are 0 80, 255 columns are 0 255 255.
        for (int b : {v >> 8, v & 0xFF}) {
            s += static_cast<char>(b);
            if (b == iac) s += static_cast<char>(b);
        }
    }
    sendRaw(s + bytes({iac, se}));
}

void TelnetCaller::resize(int columns, int rows) {
    side_.columns = columns;
    side_.rows = rows;
    screen_.resize(columns, rows);
    // Before the other end has asked for the size, only the local screen changes; sendSize then
    // reports the latest values when the request comes.
    if (sizeAsked_) sendSize();
}

void TelnetCaller::command(uint8_t verb, uint8_t option) {
    const char* names[] = {"WILL", "WONT", "DO", "DONT"};
    // The verbs run from 251 to 254, so the difference indexes the names from 0 to 3. The parser
    // passes no other verb.
    commands_.push_back(std::string(names[verb - will]) + " " + std::to_string(option));
    if (verb == doo && option == ttype && !side_.type.empty()) {
        sendRaw(bytes({iac, will, ttype}));
    } else if (verb == doo && option == naws && side_.columns > 0) {
        sendRaw(bytes({iac, will, naws}));
        sizeAsked_ = true;
        // The first size follows the agreement directly, without waiting for a further request.
        sendSize();
    } else if (verb == doo) {
        sendRaw(bytes({iac, wont, option}));
    } else if (verb == will) {
        // Offers of options 0, 1 and 3 are accepted and the rest declined. WONT and DONT are only
        // recorded.
        sendRaw(bytes({iac, option == 0 || option == 1 || option == 3 ? doo : dont, option}));
    }
}

void TelnetCaller::take(const std::string& in) {
    std::string shown;
    for (char c : in) {
        const auto b = static_cast<uint8_t>(c);
        if (!side_.telnet) {
            shown += c;
            continue;
        }
        // The state outlives the call, so a command split between two reads is still understood.
        switch (state_) {
            case State::data:
                if (b == iac)
                    state_ = State::iac;
                else
                    shown += c;
                break;
            case State::iac:
                if (b == iac) {
                    shown += c;
                    state_ = State::data;
                } else if (b >= will) {
                    verb_ = b;
                    state_ = State::verb;
                } else if (b == sb) {
                    sub_.clear();
                    state_ = State::sb;
                } else {
                    commands_.push_back("IAC " + std::to_string(b));
                    state_ = State::data;
                }
                break;
            case State::verb:
                command(verb_, b);
                state_ = State::data;
                break;
            case State::sb:
                if (b == iac)
                    state_ = State::sbIac;
                else
                    sub_ += c;
                break;
            case State::sbIac:
                // Only 255 followed by 240 ends a subnegotiation. A doubled 255 lands in the other
                // branch, which keeps a single one.
                if (b == se) {
                    std::string name = "SB";
                    for (char s : sub_.substr(0, 2))
                        name += " " + std::to_string(static_cast<uint8_t>(s));
                    commands_.push_back(name);
                    // The request 24 1 is answered with 24 0 and the terminal's name.
                    if (sub_ == bytes({ttype, 1}))
                        sendRaw(bytes({iac, sb, ttype, 0}) + side_.type + bytes({iac, se}));
                    state_ = State::data;
                } else {
                    sub_ += c;
                    state_ = State::sb;
                }
                break;
        }
    }
    // The record keeps the bytes as received, before any conversion for the screen.
    text_ += shown;
    if (side_.cp437) {
        std::string utf8;
        for (char c : shown) {
            const auto b = static_cast<uint8_t>(c);
            // Bytes below 0x80 pass unchanged, so escape sequences still reach the emulator
            // intact.
            utf8 += b >= 0x80 ? cp437Utf8(b) : std::string(1, c);
        }
        shown = utf8;
    }
    screen_.feed(shown);
    const std::string replies = screen_.takeReplies();
    if (!replies.empty()) send(replies);
}

bool TelnetCaller::pump(std::chrono::milliseconds wait) {
    if (closed_) return false;
    pollfd p{fd_, POLLIN, 0};
    // A quiet spell counts as success here; false means that the connection has closed.
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return true;
    char chunk[65536];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) {
        closed_ = true;
        return false;
    }
    bytesRead_ += static_cast<size_t>(n);
    take(std::string(chunk, static_cast<size_t>(n)));
    return true;
}

bool TelnetCaller::waitFor(const std::function<bool(const VtermScreen&)>& done,
                           std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done(screen_)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // After the close no more output can come, so the predicate's answer now is final and the
        // rest of the limit isn't waited out.
        if (!pump(std::chrono::milliseconds(20)) && closed_) return done(screen_);
    }
    return true;
}

bool TelnetCaller::waitForText(int row, const std::string& text, std::chrono::milliseconds limit) {
    return waitFor(
        [&](const VtermScreen& s) { return s.rowText(row).find(text) != std::string::npos; },
        limit);
}

bool TelnetCaller::waitClosed(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!closed_ && std::chrono::steady_clock::now() < deadline)
        pump(std::chrono::milliseconds(20));
    return closed_;
}

void TelnetCaller::hangUp() {
    if (fd_ >= 0) ::close(fd_);
    // The descriptor is cleared so that the destructor doesn't close the same number again, which
    // might by then belong to another file.
    fd_ = -1;
    closed_ = true;
}

}  // namespace arblex
