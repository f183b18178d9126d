#include "host/terminal/local_terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dos/process.h"
#include "host/common/log_file.h"
#include "host/terminal/frame_writer.h"
#include "host/terminal/terminal_keys.h"

namespace arblex {
namespace {

constexpr int inputFd = STDIN_FILENO;
constexpr int outputFd = STDOUT_FILENO;

class LocalTerminal final : public TerminalTransport {
  public:
    int inputDescriptor() const override { return inputFd; }
    ssize_t read(uint8_t* bytes, size_t size) override {
        ssize_t n = ::read(inputFd, bytes, size);
        if (n > 0) return n;
        return n < 0 && (errno == EINTR || errno == EAGAIN) ? 0 : -1;
    }
    void write(const char* data, size_t size) override { writeFully(outputFd, data, size); }
    void writeAtCrash(const char* data, size_t size) override { writeFully(outputFd, data, size); }
    bool size(int& columns, int& rows) override {
        winsize size{};
        if (::ioctl(outputFd, TIOCGWINSZ, &size) != 0) return false;
        columns = size.ws_col;
        rows = size.ws_row;
        return true;
    }
    bool pixelSize(int& width, int& height) override {
        winsize size{};
        if (::ioctl(outputFd, TIOCGWINSZ, &size) != 0) return false;
        width = size.ws_xpixel;
        height = size.ws_ypixel;
        return width > 0 && height > 0;
    }
    int eventDescriptor() const override { return signalPipe[0]; }
    void handleEvents() override;

    bool active = false;
    termios savedModes{};
    termios rawModes{};
    int signalPipe[2] = {-1, -1};
    int savedStderr = -1;
};

LocalTerminal& terminal() {
    static LocalTerminal instance;
    return instance;
}

void onSignal(int signal) {
    int saved = errno;
    char number = static_cast<char>(signal);
    [[maybe_unused]] ssize_t ignored = ::write(terminal().signalPipe[1], &number, 1);
    errno = saved;
}

// For crashes: the terminal must not stay raw, whatever state the program is in.
void onFatalSignal(int signal) {
    LocalTerminal& t = terminal();
    if (t.active) {
        writeRestoreAtCrash();
        ::tcsetattr(inputFd, TCSAFLUSH, &t.savedModes);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Signals that end a process by default and that nothing else here handles:
// the terminal is given back, then the signal takes its default course.
constexpr int endingSignals[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};

bool isEndingSignal(int signal) {
    for (int s : endingSignals) {
        if (s == signal) return true;
    }
    return false;
}

// The signal arrives through the signal pipe, handled between waits.
void catchSignal(int signal) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

// One that is ignored, or caught by someone else (a profiler), is left so.
void catchSignalWhereDefault(int signal) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        catchSignal(signal);
}

void installSignals() {
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGCONT}) catchSignal(s);
    catchSignalWhereDefault(SIGTSTP);
    for (int s : endingSignals) catchSignalWhereDefault(s);
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_RESETHAND;
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(s, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
}

// Stopped from outside (Ctrl-Z itself is an ordinary key here): the shell gets
// its terminal back, and on SIGCONT the program takes it again.
void suspend(LocalTerminal& t) {
    sessionStopping();
    ::tcsetattr(inputFd, TCSADRAIN, &t.savedModes);
    ::signal(SIGTSTP, SIG_DFL);
    ::raise(SIGTSTP);  // stops here, unless the process group is orphaned
    catchSignal(SIGTSTP);
}

// After a stop of any kind the shell may have changed the terminal's modes.
void resume(LocalTerminal& t) {
    ::tcsetattr(inputFd, TCSANOW, &t.rawModes);
    sessionResumed();
}

// Every signal that waits is read at once; resizes, however many, come last
// and as one.
void LocalTerminal::handleEvents() {
    std::vector<char> signals;
    char chunk[4096];
    for (ssize_t n; (n = ::read(signalPipe[0], chunk, sizeof chunk)) > 0;)
        signals.insert(signals.end(), chunk, chunk + n);
    bool resize = false;
    for (char signal : signals) {
        if (signal == SIGWINCH) {
            resize = true;
        } else if (signal == SIGTSTP) {
            suspend(*this);
            resume(*this);  // SIGCONT follows, but not in an orphaned group that was not stopped
        } else if (signal == SIGCONT) {
            resume(*this);
        } else if (isEndingSignal(signal)) {
            runShutdownHooks();
            ::signal(signal, SIG_DFL);
            ::raise(signal);
        } else {
            exitProgram(static_cast<uint8_t>(128 + signal));
        }
    }
    if (resize) sessionResized();
}

// Where standard error goes while the program draws: ARBLEX_LOG, or nowhere.
// False, with the reason, when the log named cannot be opened.
bool openLog(int& fd, std::string& error) {
    const char* log = std::getenv("ARBLEX_LOG");
    if (log == nullptr || *log == '\0') {
        fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        return true;
    }
    fd = openLogFile(log, error);
    return fd >= 0;
}

void redirectStderr(LocalTerminal& t, int fd) {
    if (fd < 0) return;
    t.savedStderr = ::dup(STDERR_FILENO);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
}

void restoreStderr(LocalTerminal& t) {
    if (t.savedStderr < 0) return;
    ::dup2(t.savedStderr, STDERR_FILENO);
    ::close(t.savedStderr);
    t.savedStderr = -1;
}

}  // namespace

bool openTerminalDisplay(std::optional<ColourDepth> forcedColours, bool keepPalette,
                         std::string& error, PictureRequest pictures) {
    LocalTerminal& t = terminal();
    if (!::isatty(inputFd) || !::isatty(outputFd)) {
        error = "arblex: standard input and output must be a terminal";
        return false;
    }
    SessionSettings settings;
    settings.facts = readTerminalFacts();
    settings.forcedColours = forcedColours;
    settings.keepPalette = keepPalette;
    std::optional<TerminalProfile> profile = chooseSessionProfile(t, settings, error);
    if (!profile) return false;
    int log = -1;
    if (!openLog(log, error)) return false;
    if (::tcgetattr(inputFd, &t.savedModes) != 0 ||
        ::pipe2(t.signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("arblex: cannot set up the terminal: ") + std::strerror(errno);
        if (log >= 0) ::close(log);
        return false;
    }
    termios& raw = t.rawModes;
    raw = t.savedModes;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;  // Ctrl-Z is an ordinary key, as on the PC
    raw.c_cc[VINTR] = _POSIX_VDISABLE;  // Ctrl-C: read as a byte by the session

    // Not TCSAFLUSH: a key typed before the program was ready still answers the question.
    ::tcsetattr(inputFd, TCSANOW, &raw);
    SessionPictures picture{pictures, {}};
    picture.facts.multiplexer =
        multiplexerOf(std::getenv("TERM"), std::getenv("TMUX"), std::getenv("STY"));
    winsize size{};
    if (::ioctl(outputFd, TIOCGWINSZ, &size) == 0) {
        picture.facts.pixelWidth = size.ws_xpixel;
        picture.facts.pixelHeight = size.ws_ypixel;
    }
    startAnsiSession(
        t, *profile, terminfoKeySequences(),
        [&t, log] {
            t.active = true;
            installSignals();
            redirectStderr(t, log);
        },
        picture);
    addShutdownHook(&closeTerminalDisplay);
    return true;
}

void closeTerminalDisplay() {
    LocalTerminal& t = terminal();
    if (!closeAnsiSession()) return;
    ::tcsetattr(inputFd, TCSADRAIN, &t.savedModes);
    restoreStderr(t);
    t.active = false;
}

}  // namespace arblex
