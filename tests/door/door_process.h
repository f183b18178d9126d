// The reader started as a door for one test caller: the connection on its
// standard input and output (or at a handle a drop file names), its call's
// line read back from a pipe, and the process ended whatever happens.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace arblex {

const std::string readerProgram = std::string(ARBLEX_BINARY_DIR) + "/arblex";

// dup2 onto itself keeps close-on-exec, so that case is cleared by hand.
inline void placeAt(int fd, int target) {
    if (fd == target)
        ::fcntl(fd, F_SETFD, 0);
    else
        ::dup2(fd, target);
}

class DoorProcess {
  public:
    // handle < 0: the connection is standard input and output; else it is
    // put at that handle and standard input and output are /dev/null.
    DoorProcess(const std::vector<std::string>& arguments, int connection, int handle = -1,
                const std::vector<std::string>& environment = {},
                const std::string& directory = ".", const std::string& program = readerProgram) {
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::chdir(directory.c_str()) != 0) ::_exit(126);
            // Out of the way first, so that placing one never closes the other.
            connection = ::fcntl(connection, F_DUPFD_CLOEXEC, 100);
            const int reportEnd = ::fcntl(report[1], F_DUPFD_CLOEXEC, 100);
            int null = ::open("/dev/null", O_RDWR);
            placeAt(reportEnd, 3);
            ::dup2(3, 2);  // errors before the call began, beside its line
            if (handle < 0) {
                ::dup2(connection, 0);
                ::dup2(connection, 1);
            } else {
                placeAt(connection, handle);
                ::dup2(null, 0);
                ::dup2(null, 1);
            }
            ::setenv("ARBLEX_REPORT_FD", "3", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            for (const std::string& e : environment) ::putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(report[1]);
        report_ = report[0];
    }
    ~DoorProcess() {
        if (pid_ > 0 && status_ == -2) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (report_ >= 0) ::close(report_);
    }
    DoorProcess(const DoorProcess&) = delete;
    DoorProcess& operator=(const DoorProcess&) = delete;

    // The exit status, -1 when killed by a signal or still running at the limit.
    int wait(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (status_ == -2) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status_;
    }
    // The call's line (and any error before it began), once the process has ended.
    std::string report() {
        std::string line;
        char chunk[512];
        for (ssize_t n; (n = ::read(report_, chunk, sizeof chunk)) > 0;)
            line.append(chunk, static_cast<size_t>(n));
        return line;
    }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int report_ = -1;
    int status_ = -2;  // -2: running
};

// A connected pair: the caller's end and the door's.
struct Connection {
    int caller = -1, door = -1;
    Connection() {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
            caller = fds[0];
            door = fds[1];
        }
    }
    // The door's end belongs to the door process once it has started.
    void handedOver() {
        ::close(door);
        door = -1;
    }
    ~Connection() {
        if (door >= 0) ::close(door);
    }
};

}  // namespace arblex
