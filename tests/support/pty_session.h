// Runs a program in a pseudo-terminal and reads its output through a real
// terminal emulator, as a user's terminal would show it.
#pragma once
#include <sys/types.h>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "vterm_screen.h"

namespace arblex {

class PtySession {
  public:
    // Starts program in directory with extra environment entries ("NAME=value";
    // "NAME=" to clear one) and command-line arguments; beforeExec runs in the
    // child just before the program starts.
    PtySession(const std::string& program, const std::string& directory,
               const std::vector<std::string>& environment = {}, int columns = 80, int rows = 25,
               const std::vector<std::string>& arguments = {},
               const std::function<void()>& beforeExec = {}, TerminalTraits traits = {});
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    void send(const std::string& bytes);
    // The mouse on the terminal, reported to the program as the terminal does
    // (see VtermScreen); false when the program has not asked for reports.
    bool wheel(int row, int column, bool up);
    bool click(int row, int column, int button = 1);
    // The mouse over pixel (x, y) of the text area, from 0 (see VtermScreen).
    bool wheelAt(int x, int y, bool up);
    bool clickAt(int x, int y, int button = 1);
    // The terminal takes a new size; the program hears of it by SIGWINCH.
    // The pty's pixel size is the cells' where the terminal's traits give them.
    void resize(int columns, int rows);
    // The terminal's font changes (a zoom): cells of these pixels, the same
    // columns and rows, told by the pty's pixel size and SIGWINCH.
    void zoom(int cellWidth, int cellHeight);
    // Reads output until the predicate holds on the screen or the time is up.
    bool waitFor(const std::function<bool(const VtermScreen&)>& done,
                 std::chrono::milliseconds limit);
    bool waitForText(int row, const std::string& text, std::chrono::milliseconds limit);
    // Reads until the program ends; its exit status, or -1 after the limit.
    int waitExit(std::chrono::milliseconds limit);

    const VtermScreen& screen() const { return screen_; }
    const std::string& output() const { return output_; }
    pid_t pid() const { return pid_; }
    int masterFd() const { return master_; }

  private:
    bool pump(std::chrono::milliseconds wait);
    // Moves the terminal's mouse, sending what it reports; false when not asked for.
    bool mouse(const std::function<void()>& move);
    void setSize(int columns, int rows);
    int master_ = -1;
    pid_t pid_ = -1;
    int status_ = -1;
    VtermScreen screen_;
    int columns_, rows_;
    std::string output_;
};

}  // namespace arblex
