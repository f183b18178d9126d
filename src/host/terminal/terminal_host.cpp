/*
 * Shows the emulated text display in a Unix terminal and feeds the terminal's keys to the program.
 * openTerminalDisplay switches the terminal to raw input, installs the signal handlers and
 * registers a waiter; from then on the work happens inside TerminalWaiter::waitUntil, which paints
 * changes, decodes keys and handles signals while the program waits. The parts share one Host
 * object. Frames go from vga() through TerminalFrame into a string that FrameWriter sends, while
 * setup and teardown write directly, before the writer starts and after it stops.
 * closeTerminalDisplay undoes the setup and does nothing unless the display is open.
 */
#include "host/terminal/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/terminal/frame_writer.h"
#include "pc/waiter.h"
#include "dos/keyboard.h"
#include "dos/process.h"
#include "host/terminal/terminal_frame.h"
#include "host/terminal/terminal_keys.h"
#include "pc/vga.h"

namespace arblex {
namespace {

constexpr int inputFd = STDIN_FILENO;
constexpr int outputFd = STDOUT_FILENO;
// A lone Esc is Esc once this long has passed without the rest of a sequence.
constexpr auto escapeWait = std::chrono::milliseconds(40);
// Ends a synchronized update that may have been cut short, resets the colours, turns line wrap
// back on and shows the cursor.
constexpr char restoreSequence[] = "\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h";

struct Host {
    bool active = false;
    termios savedModes{};
    int signalPipe[2] = {-1, -1};
    int savedStderr = -1;
    TerminalFrame frame;
    KeyDecoder decoder;
    HostClock::time_point escapeDeadline{};
    HostClock::time_point nextFrameAllowed{};
    VgaState presented{};
    bool presentedValid = false;
    TerminalStats stats{};
    std::string out;
    FrameWriter writer;
};

// Signal handlers take no context argument, so they reach the state through here.
// openTerminalDisplay calls it before installing them, so the object is already built when a
// handler runs.
Host& host() {
    static Host instance;
    return instance;
}

void writeAll(const char* data, size_t size) {
    writeFully(outputFd, data, size);
}

// Only passes the signal number through the pipe; handleSignals does the real work later, outside
// signal context. The pipe is non-blocking, so a full one cannot hang the handler, and errno is
// put back for the code that was interrupted.
void onSignal(int signal) {
    int saved = errno;
    char number = static_cast<char>(signal);
    [[maybe_unused]] ssize_t ignored = ::write(host().signalPipe[1], &number, 1);
    errno = saved;
}

// For crashes: the terminal must not stay raw, whatever state the program is in.
void onFatalSignal(int signal) {
    Host& h = host();
    if (h.active) {
        writeAll(restoreSequence, sizeof restoreSequence - 1);
        // Moves below the 25 rows of the picture so that later output does not land on it. The
        // carriage return is needed because output processing is still off here.
        writeAll("\x1b[25;1H\r\n", 9);
        ::tcsetattr(inputFd, TCSAFLUSH, &h.savedModes);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void installSignals() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH}) ::sigaction(s, &action, nullptr);
    action.sa_handler = onFatalSignal;
    // Set only after the first loop: the ordinary signals must keep their handler for repeated
    // deliveries, such as several resizes, while a crash handler runs once.
    action.sa_flags = SA_RESETHAND;
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(s, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
}

// Compares just what present() puts into the DisplaySnapshot, so other VGA state does not cause a
// frame. Anything added to the snapshot has to be compared here too.
bool displayChanged(const Host& h) {
    const VgaState& v = vga();
    return !h.presentedValid ||
           std::memcmp(h.presented.textMemory, v.textMemory, sizeof v.textMemory) != 0 ||
           std::memcmp(h.presented.dac, v.dac, sizeof v.dac) != 0 ||
           h.presented.cursorVisible != v.cursorVisible || h.presented.cursorRow != v.cursorRow ||
           h.presented.cursorColumn != v.cursorColumn;
}

// One frame, written in one piece by the writer thread. While the terminal
// has not taken the last frame, this one is dropped (unless forced) and tried
// again at the next retrace: the display never falls behind.
void present(Host& h, bool force, const char* prefix = "") {
    // A forced frame waits for the previous one to be taken, as a resize repaint and the final
    // picture must not be dropped.
    if (force) h.writer.drain();
    if (h.writer.busy()) {
        ++h.stats.framesSkipped;
        h.nextFrameAllowed = nextRetraceStart(HostClock::now());  // try again at the next retrace
        return;
    }
    const VgaState& v = vga();
    DisplaySnapshot snapshot{v.textMemory, v.dac, v.cursorVisible, v.cursorRow, v.cursorColumn};
    h.out.assign("\x1b[?2026h");
    h.out += prefix;
    // Size with the opening sequence and prefix only. If paint() adds nothing, the size still
    // equals this and no bytes are sent.
    size_t empty = h.out.size();
    h.frame.paint(snapshot, h.out);
    h.presented = v;
    h.presentedValid = true;
    h.nextFrameAllowed = nextRetraceStart(HostClock::now());
    if (h.out.size() == empty) return;
    h.out += "\x1b[?2026l";
    h.stats.bytesWritten += h.out.size();
    ++h.stats.framesWritten;
    h.writer.submit(h.out);
}

// Forced because the prefix clears the screen: a dropped frame would lose that clear. The
// invalidate has to come first, so that paint() does not rely on cells the clear has wiped.
void repaintAll(Host& h) {
    h.frame.invalidate();
    present(h, true, "\x1b[0m\x1b[2J");
}

void queueCodes(const std::vector<uint8_t>& codes) {
    for (uint8_t code : codes) queueKeyCode(code);
}

// Returns true when keys were queued.
bool readInput(Host& h) {
    uint8_t bytes[256];
    ssize_t n = ::read(inputFd, bytes, sizeof bytes);
    // With VMIN and VTIME at 0, read() also returns 0 when there is simply no input, so this may
    // only be called after ppoll has reported the descriptor ready; then 0 means end of input.
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        exitProgram(1);  // the terminal has gone away
    }
    if (n <= 0) return false;
    std::vector<uint8_t> codes;
    h.decoder.feed(bytes, static_cast<size_t>(n), codes);
    // The wait restarts with each read that leaves a sequence unfinished, so a sequence arriving
    // in pieces has 40 ms from its latest piece.
    if (h.decoder.pending()) h.escapeDeadline = HostClock::now() + escapeWait;
    queueCodes(codes);
    return !codes.empty();
}

void handleSignals(Host& h) {
    char signals[16];
    ssize_t n = ::read(h.signalPipe[0], signals, sizeof signals);
    // n is -1 when the pipe is empty and the loop is skipped. More than 16 waiting signals leave
    // the pipe readable for the next ppoll.
    for (ssize_t i = 0; i < n; ++i) {
        if (signals[i] == SIGWINCH) {
            repaintAll(h);
        } else {
            // The shell's convention for death by signal: SIGINT, number 2, gives exit status 130.
            exitProgram(static_cast<uint8_t>(128 + signals[i]));
        }
    }
}

class TerminalWaiter final : public HostWaiter {
  public:
    // Each pass paints if due, gives up an overdue Esc, and only then tests the deadline, so even
    // a call whose deadline has passed does those two once. With wakeOnInput it returns early as
    // soon as key codes were queued.
    void waitUntil(HostClock::time_point deadline, bool wakeOnInput) override {
        Host& h = host();
        for (;;) {
            auto now = HostClock::now();
            bool dirty = displayChanged(h);
            if (dirty && now >= h.nextFrameAllowed) {
                present(h, false);
                // Checked again because present() may have skipped the frame; dirty then stays
                // true and the sleep below ends at the next allowed frame time.
                dirty = displayChanged(h);
            }
            if (h.decoder.pending() && now >= h.escapeDeadline) {
                std::vector<uint8_t> codes;
                h.decoder.flush(codes);
                queueCodes(codes);
                if (!codes.empty() && wakeOnInput) return;
            }
            if (now >= deadline) return;
            // Sleeps until the earliest of the three times. With the deadline 50 ms away and an
            // unfinished sequence due in 12 ms, ppoll gets 12 ms.
            auto wake = deadline;
            if (dirty && h.nextFrameAllowed < wake) wake = h.nextFrameAllowed;
            if (h.decoder.pending() && h.escapeDeadline < wake) wake = h.escapeDeadline;
            auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(wake - now);
            // ppoll rejects a negative timeout, so a time already past becomes a plain poll.
            if (wait.count() < 0) wait = wait.zero();
            timespec timeout{static_cast<time_t>(wait.count() / 1'000'000'000),
                             static_cast<long>(wait.count() % 1'000'000'000)};
            pollfd fds[2] = {{inputFd, POLLIN, 0}, {h.signalPipe[0], POLLIN, 0}};
            int ready = ::ppoll(fds, 2, &timeout, nullptr);
            // A timeout or an interrupting signal: go round again and work out afresh what is due.
            if (ready <= 0) continue;
            if (fds[1].revents & POLLIN) handleSignals(h);
            // readInput comes before the wakeOnInput test so that keys are read and queued even
            // when they do not end the wait.
            if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && readInput(h) && wakeOnInput)
                return;
        }
    }
};

TerminalWaiter waiter;

// Messages on stderr would be drawn over the picture, so they go to the log file or are discarded.
// If neither opens, stderr stays as it is and savedStderr stays -1, which tells restoreStderr to
// do nothing.
void redirectStderr(Host& h) {
    const char* log = std::getenv("ARBLEX_LOG");
    int fd = log != nullptr && *log != '\0'
                 ? ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600)
                 : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    h.savedStderr = ::dup(STDERR_FILENO);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
}

void restoreStderr(Host& h) {
    if (h.savedStderr < 0) return;
    ::dup2(h.savedStderr, STDERR_FILENO);
    ::close(h.savedStderr);
    h.savedStderr = -1;
}

}  // namespace

bool openTerminalDisplay(std::string& error) {
    Host& h = host();
    if (!::isatty(inputFd) || !::isatty(outputFd)) {
        error = "arblex: standard input and output must be a terminal";
        return false;
    }
    // Zeroed so that a failed ioctl reports 0x0 in the message below.
    winsize size{};
    if (::ioctl(outputFd, TIOCGWINSZ, &size) != 0 || size.ws_col < 80 || size.ws_row < 25) {
        error = "arblex: the terminal is " + std::to_string(size.ws_col) + "x" +
                std::to_string(size.ws_row) + "; ARBLEX needs at least 80x25";
        return false;
    }
    if (::tcgetattr(inputFd, &h.savedModes) != 0 ||
        ::pipe2(h.signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("arblex: cannot set up the terminal: ") + std::strerror(errno);
        return false;
    }
    termios raw = h.savedModes;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);  // Ctrl-C still interrupts
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;  // a stopped program would leave the terminal raw
    ::tcsetattr(inputFd, TCSAFLUSH, &raw);
    h.decoder = KeyDecoder(terminfoKeySequences());
    // Set before the handlers go in: onFatalSignal restores the terminal only when this is true.
    // The saved modes and the pipe they use exist by now as well.
    h.active = true;
    installSignals();
    redirectStderr(h);
    installHostWaiter(&waiter);
    addShutdownHook(&closeTerminalDisplay);

    // Push what the terminal showed into its scrollback, then start on a clear screen.
    std::string start = "\x1b[" + std::to_string(size.ws_row) + ";1H" +
                        std::string(size.ws_row, '\n') + "\x1b[H\x1b[0m\x1b[2J\x1b[?7l";
    writeAll(start.data(), start.size());
    h.stats.bytesWritten += start.size();
    // Started only after the direct write above, so the two cannot mix their bytes.
    h.writer.start(outputFd);
    return true;
}

void closeTerminalDisplay() {
    Host& h = host();
    if (!h.active) return;
    // The last changes may still be waiting for a retrace, so they are forced out before the
    // writer stops and this thread writes directly again.
    present(h, true);
    h.writer.stop();
    std::string end = restoreSequence;
    const VgaState& v = vga();
    // The shell continues where the program left the cursor.
    int row = v.cursorVisible ? v.cursorRow : 24;
    // Cursor positions count from 0 here and from 1 in the sequence: a hidden cursor gives row 24,
    // column 0, sent as 25;1.
    int column = v.cursorVisible ? v.cursorColumn : 0;
    end += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
    writeAll(end.data(), end.size());
    ::tcsetattr(inputFd, TCSADRAIN, &h.savedModes);
    installHostWaiter(nullptr);
    restoreStderr(h);
    h.active = false;
}

TerminalStats terminalStats() {
    return host().stats;
}

}  // namespace arblex
