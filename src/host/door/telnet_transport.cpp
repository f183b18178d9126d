#include "host/door/telnet_transport.h"

#include <libtelnet.h>
#include <poll.h>

#include <algorithm>
#include <array>

#include "host/terminal/ansi_session.h"

namespace arblex {
namespace {

// Everything the door takes part in; any other option the caller offers or
// asks for is refused by libtelnet.
const telnet_telopt_t options[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT}, {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},   {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO}, {-1, 0, 0},
};

// Replies a flood of options would make are not kept beyond this.
constexpr size_t controlLimit = 16 * 1024;
constexpr size_t typeLimit = 40;

}  // namespace

TelnetTransport::TelnetTransport(int fd, bool negotiate)
    : StreamTransport(fd, fd), negotiate_(negotiate) {
    telnet_ = telnet_init(options, &TelnetTransport::onEvent, 0, this);
    if (!negotiate_ || telnet_ == nullptr) return;
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_NAWS);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_TTYPE);
    flushControl();
}

TelnetTransport::~TelnetTransport() {
    if (telnet_ != nullptr) telnet_free(telnet_);
}

void TelnetTransport::onEvent(telnet_t*, telnet_event_t* event, void* self) {
    static_cast<TelnetTransport*>(self)->event(*event);
}

void TelnetTransport::event(telnet_event_t& e) {
    switch (e.type) {
        case TELNET_EV_DATA:
            if (!skipping_) data(e.data.buffer, e.data.size);
            break;
        case TELNET_EV_SEND: {
            std::lock_guard<std::mutex> lock(controlMutex_);
            if (control_.size() + e.data.size <= controlLimit)
                control_.append(e.data.buffer, e.data.size);
            else
                ++refused_;
            break;
        }
        case TELNET_EV_WILL:
            if (e.neg.telopt == TELNET_TELOPT_TTYPE && negotiate_) telnet_ttype_send(telnet_);
            break;
        case TELNET_EV_SUBNEGOTIATION:
            if (e.sub.telopt == TELNET_TELOPT_NAWS && e.sub.size == 4) {
                const auto* b = reinterpret_cast<const uint8_t*>(e.sub.buffer);
                // A window too small for anything is still a size: the notice says it.
                setSize((b[0] << 8) | b[1], (b[2] << 8) | b[3]);
                sizeSaid_ = true;
                if (started_) sessionResized();
            }
            break;
        case TELNET_EV_TTYPE:
            if (e.ttype.cmd == TELNET_TTYPE_IS && type_.empty() && e.ttype.name != nullptr) {
                std::string name(e.ttype.name);
                name.resize(std::min(name.size(), typeLimit));
                // Only a name's own characters: it goes into the log.
                for (char& c : name)
                    if (c < '!' || c > '~') c = '?';
                type_ = name.empty() ? "?" : name;
            }
            break;
        case TELNET_EV_IAC:
            if (e.iac.cmd == TELNET_SE) skipping_ = false;
            break;
        case TELNET_EV_ERROR:
            // A subnegotiation longer than libtelnet holds: its rest would come
            // as data, so it is skipped up to its end.
            if (e.error.errcode == TELNET_EOVERFLOW) skipping_ = true;
            ++refused_;
            break;
        default:
            break;
    }
}

// Telnet's Enter is CR NUL or CR LF: one CR for the keys.
void TelnetTransport::data(const char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        const bool partOfEnter = afterCr_ && (byte == 0 || byte == '\n');
        afterCr_ = byte == '\r';
        if (partOfEnter || out_ == nullptr || outSize_ == 0) continue;
        *out_++ = byte;
        --outSize_;
    }
}

void TelnetTransport::awaitAnswers(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!gone() && (type_.empty() || !sizeSaid_)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fd{input_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count()) + 1) <= 0) break;
        uint8_t bytes[512];
        // Keys typed this early are the caller's too early: they are dropped.
        if (read(bytes, sizeof bytes) < 0) break;
    }
}

ssize_t TelnetTransport::read(uint8_t* bytes, size_t size) {
    std::array<uint8_t, 4096> raw{};
    ssize_t n = StreamTransport::read(raw.data(), std::min(size, raw.size()));
    if (n <= 0 || telnet_ == nullptr) return n;
    out_ = bytes;
    outSize_ = size;
    telnet_recv(telnet_, reinterpret_cast<const char*>(raw.data()), static_cast<size_t>(n));
    const size_t taken = size - outSize_;
    out_ = nullptr;
    outSize_ = 0;
    flushControl();
    return static_cast<ssize_t>(taken);
}

// The replies go out now unless a frame is on the wire; then before the next.
void TelnetTransport::flushControl() {
    std::unique_lock<std::mutex> wire(wireMutex_, std::try_to_lock);
    if (!wire.owns_lock()) return;
    std::lock_guard<std::mutex> lock(controlMutex_);
    control_.erase(0, writeSome(control_.data(), control_.size()));
}

void TelnetTransport::write(const char* data, size_t size) {
    std::lock_guard<std::mutex> wire(wireMutex_);
    std::string control;
    {
        std::lock_guard<std::mutex> lock(controlMutex_);
        control.swap(control_);
    }
    if (!control.empty() && !writeRaw(control.data(), control.size())) return;
    std::string doubled;
    doubled.reserve(size + size / 16);
    for (size_t i = 0; i < size; ++i) {
        doubled += data[i];
        if (static_cast<uint8_t>(data[i]) == 0xFF) doubled += data[i];
    }
    writeRaw(doubled.data(), doubled.size());
}

}  // namespace arblex
