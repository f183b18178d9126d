// arblex-door on loopback at a port the system picks, for one test: its log
// read as it comes, its nodes counted from /proc, and every process it
// started ended when the test is done.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "door_process.h"

namespace arblex {

// Runs one server for a test and lets the test watch it. The constructor forks it with standard
// error on a pipe and takes the port from the log; connect() then opens callers to that port.
// Nothing arrives by itself: waitForLog() drains the pipe into text_, and log() returns only what
// such waits have read, whereas nodes() asks /proc afresh each time. stop() reaps the server and
// drains the log a last time, so the log can be judged in full afterwards.
const std::string serverProgram = std::string(ARBLEX_BINARY_DIR) + "/arblex-door";

class DoorServer {
  public:
    explicit DoorServer(const std::vector<std::string>& arguments) {
        int log[2];
        // Close-on-exec does not carry over to the copy dup2 puts on descriptor 2, so the server
        // keeps the pipe as its standard error alone.
        if (::pipe2(log, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(log[1], 2);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            std::vector<char*> argv{const_cast<char*>(serverProgram.c_str()),
                                    const_cast<char*>("--listen"),
                                    const_cast<char*>("127.0.0.1:0")};
            for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(serverProgram.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(log[1]);
        // Non-blocking, so the read loop in waitForLog ends when the pipe is empty; a blocking
        // read would hold it past its deadline.
        log_ = log[0];
        ::fcntl(log_, F_SETFL, O_NONBLOCK);
        // The match holds iterators into text_, so it is read before another wait can append to
        // that string.
        std::smatch found;
        const std::regex listening("listening on 127\\.0\\.0\\.1:(\\d+)");
        waitForLog(
            [&](const std::string& text) { return std::regex_search(text, found, listening); });
        // With no match port_ stays -1, which a test can check before it calls.
        if (!found.empty()) port_ = std::stoi(found[1]);
    }
    ~DoorServer() { stop(); }
    DoorServer(const DoorServer&) = delete;
    DoorServer& operator=(const DoorServer&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }

    // A new caller's connection, or -1.
    int connect() const {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    // Reads the log until done holds on all of it, or the guard is over.
    bool waitForLog(const std::function<bool(const std::string&)>& done,
                    std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            char chunk[4096];
            for (ssize_t n; (n = ::read(log_, chunk, sizeof chunk)) > 0;)
                text_.append(chunk, static_cast<size_t>(n));
            // Tested after the drain and before the deadline, so even a limit of zero reads once.
            // It sees the log from the start, not just the new part.
            if (done(text_)) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Until the log has count lines holding text.
    bool waitForLines(const std::string& text, size_t count) {
        // The count is a running total since the server started: a second wait for the same text
        // has to ask for 2.
        return waitForLog([&](const std::string& log) { return linesWith(log, text) >= count; });
    }
    static size_t linesWith(const std::string& log, const std::string& text) {
        size_t count = 0;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);)
            if (line.find(text) != std::string::npos) ++count;
        return count;
    }
    const std::string& log() const { return text_; }

    // The readers running now, as the kernel lists the server's children.
    std::vector<pid_t> nodes() const {
        // The main thread's id equals the pid, hence the number twice in the path. A file that
        // cannot be opened gives an empty list.
        std::vector<pid_t> list;
        std::ifstream children("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) +
                               "/children");
        for (pid_t child; children >> child;) list.push_back(child);
        return list;
    }
    // Holds at the first poll that sees exactly count, so 0 also holds before a node has started.
    bool waitForNodes(size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (nodes().size() != count) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // Resident memory in kB, from /proc; 0 when the process is gone.
    static long residentKb(pid_t pid) {
        // From "VmRSS:   5120 kB" the six characters of the label are cut, and stol skips the
        // blanks and stops at the unit: 5120.
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        return 0;
    }

    // SIGTERM, then the exit status (-1 after the guard, when it is killed).
    int stop() {
        // Makes a second call, such as the destructor's, return the saved status. It also keeps -1
        // from kill, which would signal every process it may.
        if (pid_ <= 0) return status_;
        ::kill(pid_, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) != pid_) {
            if (std::chrono::steady_clock::now() >= deadline) {
                // Listed while the server still lives: once it is dead its children have another
                // parent and can no longer be found through it.
                for (pid_t node : nodes()) ::kill(node, SIGKILL);
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Never satisfied and without time to wait, this is one last drain, so log() holds the
        // final lines. It has to come before the close.
        waitForLog([](const std::string&) { return false; }, std::chrono::seconds(0));
        pid_ = -1;
        ::close(log_);
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }

  private:
    pid_t pid_ = -1;
    int log_ = -1;
    int port_ = -1;
    int status_ = -1;
    std::string text_;
};

}  // namespace arblex
