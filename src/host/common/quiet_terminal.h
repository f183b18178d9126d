// While an SDL subsystem opens and closes, messages that its libraries print
// straight to a terminal on fd 2 (device probing) go nowhere; with `always`,
// wherever fd 2 goes, so that a failure is one line of our own.
#pragma once
#include <fcntl.h>
#include <unistd.h>

namespace arblex {

class QuietTerminal {
  public:
    enum class When { onATerminal, always };
    explicit QuietTerminal(When when = When::onATerminal) {
        if (when == When::onATerminal && isatty(STDERR_FILENO) != 1) return;
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nowhere < 0) return;
        saved_ = dup(STDERR_FILENO);
        if (saved_ >= 0) dup2(nowhere, STDERR_FILENO);
        close(nowhere);
    }
    ~QuietTerminal() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;

  private:
    int saved_ = -1;
};

}  // namespace arblex
