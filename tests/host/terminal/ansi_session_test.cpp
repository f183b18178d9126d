// The ANSI session in this process over a socketpair, a real terminal
// emulator on the other end: the probe answered, a frame shown cell for cell,
// keys decoded, and the terminal given back when the session closes.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "dos/keyboard.h"
#include "host/terminal/ansi_session.h"
#include "host/terminal/stream_transport.h"
#include "pc/cp437.h"
#include "pc/vga.h"
#include "pc/waiter.h"
#include "vterm_screen.h"

namespace arblex {
namespace {

using namespace std::chrono_literals;

// The caller's side: everything read is shown, every reply sent back.
class FarTerminal {
  public:
    explicit FarTerminal(int fd) : fd_(fd), screen_(80, 25, TerminalTraits{}) {
        thread_ = std::thread([this] { run(); });
    }
    ~FarTerminal() {
        if (thread_.joinable()) thread_.join();
    }
    void send(const std::string& bytes) {
        [[maybe_unused]] ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    }
    // Until the session's end of the stream.
    void join() { thread_.join(); }
    const VtermScreen& screen() const { return screen_; }
    const std::string& output() const { return output_; }

  private:
    void run() {
        char chunk[4096];
        for (ssize_t n; (n = ::read(fd_, chunk, sizeof chunk)) > 0;) {
            std::string bytes(chunk, static_cast<size_t>(n));
            output_ += bytes;
            screen_.feed(bytes);
            send(screen_.takeReplies());
        }
    }
    int fd_;
    VtermScreen screen_;
    std::string output_;
    std::thread thread_;
};

TerminalFacts xtermFacts() {
    TerminalFacts facts;
    facts.term = "xterm-256color";
    facts.colorTerm = "truecolor";  // exact colours to compare
    facts.described = true;
    facts.colours = 256;
    facts.cursorAddress = true;
    facts.scrollRegion = true;
    facts.parameterScroll = true;
    return facts;
}

TEST(AnsiSession, OverASocketpairItProbesPaintsTakesKeysAndGivesTheTerminalBack) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    StreamTransport transport(fds[0], fds[0]);
    FarTerminal far(fds[1]);
    SessionSettings settings;
    settings.facts = xtermFacts();
    std::string error;
    std::optional<TerminalProfile> profile = chooseSessionProfile(transport, settings, error);
    ASSERT_TRUE(profile) << error;
    resetVga();
    clearKeyQueue();
    startAnsiSession(transport, *profile, {}, {});

    const std::string text = "over any byte stream";
    for (size_t i = 0; i < text.size(); ++i) {
        textMemory()[(3 * 80 + 5 + i) * 2] = static_cast<uint8_t>(text[i]);
        textMemory()[(3 * 80 + 5 + i) * 2 + 1] = 0x1E;  // yellow on blue
    }
    far.send("\x1b[B");  // the down arrow
    const auto guard = HostClock::now() + 60s;
    while (!keyWaiting() && HostClock::now() < guard) waitUntil(HostClock::now() + 20ms, true);
    uint8_t code = 0xFF;
    ASSERT_TRUE(pollKey(code));
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(pollKey(code));
    EXPECT_EQ(code, 80);  // its scan code
    EXPECT_TRUE(closeAnsiSession());
    ::shutdown(fds[0], SHUT_WR);
    far.join();

    EXPECT_EQ(far.screen().rowText(3), "     " + text);
    const VtermCell cell = far.screen().cell(3, 5);
    const VgaState& v = vga();
    EXPECT_EQ(cell.foreground, dacColour(v.dac, dacEntryOfColour(14)));
    EXPECT_EQ(cell.background, dacColour(v.dac, dacEntryOfColour(1)));
    EXPECT_NE(far.output().rfind("\x1b[?7h"), std::string::npos);  // wrapping back
    EXPECT_TRUE(far.screen().cursorVisible());
    EXPECT_EQ(far.output().size(), transport.bytesSent());
    EXPECT_FALSE(transport.gone());
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
}  // namespace arblex
