/*
 * Starts a program on the slave side of a pseudo-terminal and plays the terminal on the master
 * side. Output is read only while a caller waits: each wait pumps the master, appends the bytes to
 * the raw record, feeds them to the emulated screen and writes the emulator's answers back as
 * input. Size changes go to both the emulator and the pty, so the two agree.
 */
#include "pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace arblex {

PtySession::PtySession(const std::string& program, const std::string& directory,
                       const std::vector<std::string>& environment, int columns, int rows,
                       const std::vector<std::string>& arguments,
                       const std::function<void()>& beforeExec, TerminalTraits traits)
    : screen_(columns, rows, traits), columns_(columns), rows_(rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_xpixel = static_cast<unsigned short>(columns * traits.cellWidth);
    size.ws_ypixel = static_cast<unsigned short>(rows * traits.cellHeight);
    // The size is handed over at the fork, so the program finds it right from its first query. The
    // call returns in both processes: 0 in the child, the child's pid in the parent.
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
        if (::chdir(directory.c_str()) != 0) ::_exit(126);
        // libvterm's own kind of terminal: xterm-like, 24-bit colour, UTF-8.
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("COLORTERM", "truecolor", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        // putenv keeps the pointer rather than a copy. The strings live in the child's own copy of
        // memory until execv, so that is enough. Coming after the defaults, an entry such as
        // TERM=vt100 replaces the one above.
        for (const std::string& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
        if (beforeExec) beforeExec();
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
}

PtySession::~PtySession() {
    // status_ stays -1 until waitExit has reaped the child. After that the pid may belong to
    // another process, so it must not be signalled.
    if (pid_ > 0 && status_ < 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
}

void PtySession::resize(int columns, int rows) {
    // The emulator changes first, so it is ready at the new size when SIGWINCH makes the program
    // redraw.
    screen_.resize(columns, rows);
    setSize(columns, rows);
}

void PtySession::zoom(int cellWidth, int cellHeight) {
    screen_.setCellPixels(cellWidth, cellHeight);
    setSize(columns_, rows_);
}

void PtySession::setSize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_xpixel = static_cast<unsigned short>(columns * screen_.cellWidth());
    size.ws_ypixel = static_cast<unsigned short>(rows * screen_.cellHeight());
    ::ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::send(const std::string& bytes) {
    [[maybe_unused]] ssize_t n = ::write(master_, bytes.data(), bytes.size());
}

bool PtySession::mouse(const std::function<void()>& move) {
    if (!screen_.mouseReported()) return false;
    move();
    // The emulator turns the movement into report bytes, which wait among its replies until taken.
    send(screen_.takeReplies());
    return true;
}

bool PtySession::wheel(int row, int column, bool up) {
    return mouse([&] { screen_.mouseWheel(row, column, up); });
}

bool PtySession::click(int row, int column, int button) {
    return mouse([&] { screen_.mouseClick(row, column, button); });
}

bool PtySession::wheelAt(int x, int y, bool up) {
    return mouse([&] { screen_.mouseWheelAt(x, y, up); });
}

bool PtySession::clickAt(int x, int y, int button) {
    return mouse([&] { screen_.mouseClickAt(x, y, button); });
}

bool PtySession::pump(std::chrono::milliseconds wait) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
    char buffer[65536];
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    // On Linux, reading the master fails once the slave side has been closed everywhere, so false
    // can mean either a quiet program or one that has gone.
    if (n <= 0) return false;
    std::string chunk(buffer, static_cast<size_t>(n));
    output_ += chunk;
    screen_.feed(chunk);
    // The terminal's answers (cursor reports) go back as a terminal sends them.
    std::string replies = screen_.takeReplies();
    if (!replies.empty()) send(replies);
    return true;
}

bool PtySession::waitFor(const std::function<bool(const VtermScreen&)>& done,
                         std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The screen is tested before the clock, so text already shown succeeds even with a limit of
    // zero.
    while (!done(screen_)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pump(std::chrono::milliseconds(20));
    }
    return true;
}

bool PtySession::waitForText(int row, const std::string& text, std::chrono::milliseconds limit) {
    return waitFor(
        [&](const VtermScreen& s) { return s.rowText(row).find(text) != std::string::npos; },
        limit);
}

int PtySession::waitExit(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // Output is read while waiting, since a program blocked on a full pty buffer would never
        // exit.
        pump(std::chrono::milliseconds(20));
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // Output written just before the exit may still be in the pty; it is read until 50 ms
            // pass without any.
            while (pump(std::chrono::milliseconds(50))) {
            }
            // A death by signal is reported the way shells do it: SIGKILL, signal 9, gives 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
    }
    return -1;
}

}  // namespace arblex
