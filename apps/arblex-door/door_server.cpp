/*
 * Runs a single-threaded poll loop that takes telnet connections and hands them to child
 * processes, so its state needs no locks. parseServerOptions fills ServerOptions, and runServer
 * gives them to a Server, whose run binds the listener, turns signals into a descriptor and waits
 * on both and on one report pipe per child. An accepted socket goes to spawnNode, or to refuse
 * when the table of children is full. A child's log line comes back through its pipe into
 * readReport; reapNodes logs it and frees the place once the child has ended. Closing stops the
 * listener, and the loop ends when the table is empty.
 */
#include "door_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <vector>

#include "command/command_line.h"

extern char** environ;

namespace arblex {

// The defaults named here repeat the initialisers in ServerOptions and must change with them: 10
// minutes is idleSeconds = 600.
const char serverUsage[] =
    "usage: arblex-door [--listen [ADDRESS:]PORT] [--nodes N] [--idle-minutes M]\n"
    "                   [--reader PATH]\n"
    "  --listen         where telnet callers connect (default 127.0.0.1:2323; a\n"
    "                   port alone listens on loopback)\n"
    "  --nodes N        callers at once, each in a reader of its own (default 16);\n"
    "                   one more is told the nodes are busy\n"
    "  --idle-minutes M a caller who types nothing for M minutes is shown the\n"
    "                   closing screen and let go (default 10)\n"
    "  --reader PATH    the arblex program each node runs (default: the one\n"
    "                   beside arblex-door)\n"
    "  --help           this text\n"
    "  --version        the program's name and version\n"
    "Each call leaves one line on standard error: when, from where, the terminal\n"
    "type and size, how it ended and the bytes sent. SIGTERM gives every caller\n"
    "the closing screen, then ends.\n";

namespace {

// The whole text must be the number: strtol has to stop at the terminating zero, so "23x" fails.
// errno is cleared first because ERANGE is how an overflow shows. value is written even when the
// result is false, so use it only after true.
bool number(const std::string& text, long low, long high, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && errno == 0 && value >= low && value <= high;
}

// Splits at the last colon, because an IPv6 address has colons of its own: "[::1]:2323" gives host
// "::1" and port 2323, while "2323" has no host and gets loopback. Only the port is checked here;
// a host that is not numeric is refused later by listenOn. On false, options are unchanged.
bool parseListen(const std::string& text, ServerOptions& options) {
    const size_t colon = text.rfind(':');
    std::string host = colon == std::string::npos ? "" : text.substr(0, colon);
    const std::string port = colon == std::string::npos ? text : text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    long value = 0;
    if (!number(port, 0, 65535, value)) return false;
    options.port = static_cast<int>(value);
    options.address = host.empty() ? "127.0.0.1" : host;
    return true;
}

std::string now() {
    char when[32];
    std::time_t t = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&t, &utc);
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return when;
}

// The line goes out in a single write, newline included, because the readers inherit this same
// standard error and could otherwise write into the middle of it.
void logLine(const std::string& line) {
    std::string out = "arblex-door: " + line;
    if (out.back() != '\n') out += '\n';
    [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, out.data(), out.size());
}

// An address of neither family comes out as "?:0". IPv6 is written without brackets, so the port
// is what follows the last colon.
std::string peerOf(const sockaddr_storage& peer) {
    char host[INET6_ADDRSTRLEN] = "?";
    int port = 0;
    if (peer.ss_family == AF_INET) {
        auto* in = reinterpret_cast<const sockaddr_in*>(&peer);
        ::inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
        port = ntohs(in->sin_port);
    } else if (peer.ss_family == AF_INET6) {
        auto* in = reinterpret_cast<const sockaddr_in6*>(&peer);
        ::inet_ntop(AF_INET6, &in->sin6_addr, host, sizeof host);
        port = ntohs(in->sin6_port);
    }
    return std::string(host) + ":" + std::to_string(port);
}

// Returns a listening descriptor that the caller owns, or -1. bound carries the result either way:
// the actual address on success, the error text on failure.
int listenOn(const ServerOptions& options, std::string& bound) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Numeric only, so starting never waits on a name server.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(options.port);
    if (::getaddrinfo(options.address.c_str(), port.c_str(), &hints, &found) != 0 ||
        found == nullptr) {
        bound = "not a numeric address: " + options.address;
        return -1;
    }
    // Non-blocking, because acceptCallers takes connections until accept4 finds none; a blocking
    // listener would hold up the whole loop there.
    int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (fd < 0 || ::bind(fd, found->ai_addr, found->ai_addrlen) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        // The text is made before freeaddrinfo and close, since either may change errno.
        bound = "cannot listen on " + options.address + ":" + port + ": " + std::strerror(errno);
        ::freeaddrinfo(found);
        if (fd >= 0) ::close(fd);
        return -1;
    }
    ::freeaddrinfo(found);
    // The address is asked back from the socket because port 0 lets the system pick one, and the
    // log should show the port really in use.
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    bound = peerOf(local);
    return fd;
}

// One running child, kept in nodes_ under its process id. The server owns report from spawnNode
// until reapNodes closes it; there is no destructor to do so. address is needed only for a child
// that ends without a line of its own.
struct Node {
    int report = -1;  // the reader's line about its call
    std::string address;
    std::string line;
};

// Holds options by reference, so they must outlive it. The size of nodes_ is the count of busy
// nodes, and listener_ is -1 whenever there is nothing to accept on.
class Server {
  public:
    explicit Server(const ServerOptions& options) : options_(options) {}
    int run();

  private:
    void acceptCallers();
    void refuse(int fd, const std::string& address);
    void spawnNode(int fd, const std::string& address);
    void readReport(Node& node);
    void reapNodes();
    void beginClosing();

    const ServerOptions& options_;
    int listener_ = -1;
    int signals_ = -1;
    std::map<pid_t, Node> nodes_;
    bool closing_ = false;
    // Steady time, so that setting the system clock neither shortens nor stretches the closing
    // limit.
    std::chrono::steady_clock::time_point closingSince_{};
    std::vector<std::string> environment_;
};

void Server::refuse(int fd, const std::string& address) {
    const std::string line =
        "all " + std::to_string(options_.nodes) + " nodes are busy, call again\r\n";
    // The accepted socket is a blocking one; MSG_DONTWAIT keeps a caller who does not read from
    // stalling every other node.
    [[maybe_unused]] ssize_t n = ::send(fd, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    ::close(fd);
    logLine(now() + " " + address + " - - \"refused: all nodes busy\" " +
            std::to_string(n > 0 ? n : 0) + " bytes");
}

// Takes ownership of fd: it is closed here on every path, and after a successful spawn only the
// child's copies keep the connection open.
void Server::spawnNode(int fd, const std::string& address) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ::close(fd);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The socket and the pipe are close-on-exec, but the copies dup2 makes are not, so the child
    // keeps just these. Descriptor 3 must match ARBLEX_REPORT_FD=3 set in run.
    posix_spawn_file_actions_adddup2(&actions, fd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, report[1], 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // A blocked mask and an ignored SIGPIPE would both survive exec. Without this reset the reader
    // would start with SIGTERM blocked, and beginClosing relies on that signal.
    for (int s : {SIGTERM, SIGINT, SIGCHLD, SIGHUP, SIGPIPE}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> env;
    // These pointers reach into environment_, which run completes before the first spawn and does
    // not change afterwards.
    for (std::string& e : environment_) env.push_back(e.data());
    env.push_back(nullptr);
    std::string reader = options_.reader;
    char telnet[] = "--telnet";
    char* argv[] = {reader.data(), telnet, nullptr};
    pid_t pid = -1;
    // posix_spawn returns the error number itself instead of setting errno, and it takes reader as
    // a path without searching PATH.
    const int failed = ::posix_spawn(&pid, reader.c_str(), &actions, &attributes, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(report[1]);
    if (failed != 0) {
        const std::string line = "ARBLEX cannot start here just now.\r\n";
        [[maybe_unused]] ssize_t n =
            ::send(fd, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        logLine(now() + " " + address + " - - \"refused: cannot start " + reader + ": " +
                std::strerror(failed) + "\" 0 bytes");
        ::close(fd);
        ::close(report[0]);
        return;
    }
    ::close(fd);
    ::fcntl(report[0], F_SETFL, O_NONBLOCK);
    // The read end was made non-blocking because readReport reads until nothing is left, which on
    // a live child's pipe would otherwise wait. The entry exists before the loop can next call
    // reapNodes, so even a child that ends at once is found.
    nodes_[pid] = Node{report[0], address, ""};
}

void Server::acceptCallers() {
    for (;;) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (fd < 0) return;  // none waiting (or a caller gone before it was taken)
        const std::string address = peerOf(peer);
        // With 16 nodes the 17th caller is refused. A child that has ended still counts until
        // reapNodes erases it.
        if (static_cast<int>(nodes_.size()) >= options_.nodes)
            refuse(fd, address);
        else
            spawnNode(fd, address);
    }
}

// A line is a few hundred bytes; more is never kept.
void Server::readReport(Node& node) {
    // The size is tested before appending, so a line can grow to 1023 + 512 = 1535 bytes. Reading
    // goes on past that, discarding the rest, so that a full pipe does not block the child.
    char chunk[512];
    for (ssize_t n; (n = ::read(node.report, chunk, sizeof chunk)) > 0;)
        if (node.line.size() < 1024) node.line.append(chunk, static_cast<size_t>(n));
}

// Loops because several children ending together may raise a single SIGCHLD. The pipe is read once
// more before it is closed, as the last report may have arrived since the previous pass.
void Server::reapNodes() {
    for (;;) {
        int status = 0;
        pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid <= 0) return;
        auto it = nodes_.find(pid);
        if (it == nodes_.end()) continue;
        Node& node = it->second;
        readReport(node);
        ::close(node.report);
        // Only the first line is logged; without a newline, find gives npos and the whole text is
        // taken. If that is empty, as after a crash, a line is made from the exit status so the
        // call still leaves a trace.
        std::string line = node.line.substr(0, node.line.find('\n'));
        if (line.empty()) {
            const std::string how =
                WIFSIGNALED(status)
                    ? "reader ended by signal " + std::to_string(WTERMSIG(status))
                    : "reader ended with status " + std::to_string(WEXITSTATUS(status));
            line = now() + " " + node.address + " - - \"" + how + "\" - bytes";
        }
        logLine(line);
        nodes_.erase(it);
    }
}

// A second SIGTERM changes nothing, so the time limit runs from the first. Setting listener_ to -1
// takes it out of both the poll set and the accept step in run.
void Server::beginClosing() {
    if (closing_) return;
    closing_ = true;
    closingSince_ = std::chrono::steady_clock::now();
    ::close(listener_);
    listener_ = -1;
    logLine(now() + " closing: " + std::to_string(nodes_.size()) +
            " callers are shown the closing screen");
    for (auto& [pid, node] : nodes_) ::kill(pid, SIGTERM);
}

int Server::run() {
    std::string bound;
    listener_ = listenOn(options_, bound);
    if (listener_ < 0) {
        logLine(bound);
        return 1;
    }
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        // Inherited values are left out, so that each name occurs once in the child's environment
        // and the entries added below are the ones found.
        if (entry.rfind("ARBLEX_REPORT_FD=", 0) == 0 || entry.rfind("ARBLEX_IDLE_SECONDS=", 0) == 0)
            continue;
        environment_.push_back(entry);
    }
    environment_.push_back("ARBLEX_REPORT_FD=3");
    environment_.push_back("ARBLEX_IDLE_SECONDS=" + std::to_string(options_.idleSeconds));
    sigset_t mask;
    sigemptyset(&mask);
    // Signals must be blocked for signalfd to deliver them. SIGCHLD is there to wake the poll when
    // a child ends; SIGHUP is read and dropped, so a hangup does not end the server.
    for (int s : {SIGTERM, SIGINT, SIGCHLD, SIGHUP}) sigaddset(&mask, s);
    ::sigprocmask(SIG_BLOCK, &mask, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    signals_ = ::signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
    logLine("listening on " + bound + " for " + std::to_string(options_.nodes) + " nodes");

    // Readers that have not finished their closing screens by then are ended.
    constexpr auto closingLimit = std::chrono::seconds(60);
    while (!closing_ || !nodes_.empty()) {
        // Rebuilt on each pass because nodes come and go. While closing, poll wakes every 1000 ms
        // so the limit is checked even if nothing happens; otherwise it waits without end.
        std::vector<pollfd> fds{{signals_, POLLIN, 0}};
        if (listener_ >= 0) fds.push_back({listener_, POLLIN, 0});
        for (auto& [pid, node] : nodes_) fds.push_back({node.report, POLLIN, 0});
        ::poll(fds.data(), fds.size(), closing_ ? 1000 : -1);
        signalfd_siginfo info{};
        while (::read(signals_, &info, sizeof info) == sizeof info) {
            if (info.ssi_signo == SIGTERM || info.ssi_signo == SIGINT) beginClosing();
        }
        // Reaping comes before accepting, so a caller waiting in this pass can have the place just
        // freed.
        reapNodes();
        for (auto& [pid, node] : nodes_) readReport(node);
        if (listener_ >= 0) acceptCallers();
        // The ids in nodes_ have not been waited for yet, so the system cannot have given them to
        // other processes. The loop still goes on until each one is reaped.
        if (closing_ && std::chrono::steady_clock::now() - closingSince_ > closingLimit)
            for (auto& [pid, node] : nodes_) ::kill(pid, SIGKILL);
    }
    logLine(now() + " closed");
    return 0;
}

}  // namespace

ServerOptions parseServerOptions(int argc, const char* const* argv) {
    ServerOptions options;
    std::error_code ignored;
    // If the link cannot be read, self is empty and the reader becomes plain "arblex", taken from
    // the current directory unless --reader names another.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ignored);
    options.reader = (self.parent_path() / "arblex").string();
    // Stops at the first error, so the message is about the earliest wrong argument.
    for (int i = 1; i < argc && options.error.empty(); ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        const std::string value = hasValue ? argv[i + 1] : "";
        long n = 0;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--listen" || arg == "--nodes" || arg == "--idle-minutes" ||
                   arg == "--reader") {
            if (!hasValue) {
                options.error = shownArgument(arg) + " needs a value";
                break;
            }
            ++i;
            if (arg == "--listen" && !parseListen(value, options)) {
                options.error = "--listen takes [ADDRESS:]PORT, not " + shownArgument(value);
            } else if (arg == "--nodes") {
                if (number(value, 1, 10000, n))
                    options.nodes = static_cast<int>(n);
                else
                    options.error = "--nodes takes 1 to 10000, not " + shownArgument(value);
            } else if (arg == "--idle-minutes") {
                char* end = nullptr;
                const double minutes = std::strtod(value.c_str(), &end);
                // Written as !(minutes > 0) so that NaN is refused too. The upper bound gives
                // 6000000 seconds, which fits an int. Fractions are allowed: 1.5 becomes 90
                // seconds, and 0.001 rounds to 0 and is raised to 1.
                if (value.empty() || *end != '\0' || !(minutes > 0) || minutes > 100000)
                    options.error =
                        "--idle-minutes takes a number of minutes, not " + shownArgument(value);
                else
                    options.idleSeconds = std::max(1, static_cast<int>(std::lround(minutes * 60)));
            } else if (arg == "--reader") {
                options.reader = value;
            }
        } else {
            options.error = unknownArgument(arg);
        }
    }
    return options;
}

int runServer(const ServerOptions& options) {
    Server server(options);
    return server.run();
}

}  // namespace arblex
