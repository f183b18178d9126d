/*
 * Takes a caller from the door request to a running session. openDoor finds the descriptor, wraps
 * it in a stream, turns away callers it cannot serve, learns the terminal's type and size, and
 * then starts the ANSI session over a CallerLine. The order matters: a refusal needs the stream to
 * speak through, and the profile needs the telnet answers. On the way out, the shutdown hooks
 * close the session and write one report line.
 */
#include "host/door/door_host.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "dos/process.h"
#include "host/common/log_file.h"
#include "host/door/caller_line.h"
#include "host/door/caller_terminal.h"
#include "host/door/door32_file.h"
#include "host/door/telnet_transport.h"
#include "host/terminal/ansi_session.h"

namespace arblex {
namespace {

// A caller's client answers the options at once; one that has not by then
// says neither its type nor its size.
constexpr auto answerWait = std::chrono::milliseconds(1500);

// line holds a reference to *stream and is declared after it, so it is destroyed first.
struct Call {
    std::unique_ptr<StreamTransport> stream;
    std::unique_ptr<CallerLine> line;
    std::string address = "-";
    std::string type;
    std::string size = "80x25";
    int reportFd = -1;  // the call's line; standard error as it was at start
    bool reported = false;
};

// One call per process. The shutdown hooks and the start callback take no arguments and reach
// their data through here.
Call& call() {
    static Call instance;
    return instance;
}

std::string peerAddress(int fd) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    // A descriptor that is no connected socket, such as a pipe or a terminal on standard input, is
    // reported as "-".
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return "-";
    char host[INET6_ADDRSTRLEN] = "?";
    int port = 0;
    if (peer.ss_family == AF_INET) {
        auto* in = reinterpret_cast<sockaddr_in*>(&peer);
        ::inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
        port = ntohs(in->sin_port);
    } else if (peer.ss_family == AF_INET6) {
        auto* in = reinterpret_cast<sockaddr_in6*>(&peer);
        ::inet_ntop(AF_INET6, &in->sin6_addr, host, sizeof host);
        port = ntohs(in->sin6_port);
    } else {
        return "local";
    }
    return std::string(host) + ":" + std::to_string(port);
}

bool isSocket(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

int environmentNumber(const char* name, int fallback) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return fallback;
    char* end = nullptr;
    long n = std::strtol(value, &end, 10);
    // The whole value must be a number from 0 to 999999: "300" gives 300, while "300s", "-1" and
    // "1000000" give the fallback. A number too long for strtol is clamped and then fails the
    // range test.
    return *end == '\0' && n >= 0 && n < 1'000'000 ? static_cast<int>(n) : fallback;
}

// One line per call: when, who, what terminal, how it ended, what it cost.
void reportCall() {
    Call& c = call();
    // Both tellCaller and the shutdown hook come here, and only the first writes. The text from
    // setCallEnd must be final by then.
    if (c.reported || c.reportFd < 0) return;
    c.reported = true;
    char when[32];
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
    const std::string line = std::string(when) + " " + c.address + " " +
                             (c.type.empty() ? "-" : c.type) + " " + c.size + " \"" + callEnd() +
                             "\" " + std::to_string(c.stream ? c.stream->bytesSent() : 0) +
                             " bytes\n";
    [[maybe_unused]] ssize_t n = ::write(c.reportFd, line.data(), line.size());
}

void closeCall() {
    Call& c = call();
    closeAnsiSession();
    // shutdown ends the connection itself, even while another process still holds the socket;
    // close would only give up this process's descriptor. On a pipe or a terminal it fails and
    // changes nothing.
    if (c.stream) ::shutdown(c.stream->inputDescriptor(), SHUT_RDWR);
}

// Said to the caller on their own line before the call ends.
void tellCaller(StreamTransport& stream, const std::string& text) {
    const std::string line = text + "\r\n";
    stream.write(line.data(), line.size());
    // Set before reportCall, which quotes it in the line.
    setCallEnd("refused: " + text);
    reportCall();
}

// Session lines go where a local terminal's do: ARBLEX_LOG, or nowhere.
bool sendStderrToLog(std::string& error) {
    const char* path = std::getenv("ARBLEX_LOG");
    int fd = path != nullptr && *path != '\0' ? openLogFile(path, error)
                                              : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
    return true;
}

}  // namespace

DoorOpened openDoor(const DoorRequest& request, std::string& error) {
    Call& c = call();
    ::signal(SIGPIPE, SIG_IGN);
    c.reportFd = environmentNumber("ARBLEX_REPORT_FD", -1);
    // A copy of standard error, numbered 3 or higher, taken before sendStderrToLog points
    // descriptor 2 elsewhere. Close-on-exec keeps it out of programs started from here.
    if (c.reportFd < 0) c.reportFd = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    CallerLimits limits;
    limits.closingShown = request.closingShown;
    limits.idle = std::chrono::seconds(environmentNumber("ARBLEX_IDLE_SECONDS", 0));
    int fd = STDIN_FILENO;
    // The stdio form is a plain stream. The other two speak telnet, but only the telnet form
    // negotiates; with a drop file the board has already done so.
    bool telnet = request.form != DoorForm::stdio;
    bool negotiate = request.form == DoorForm::telnet;
    int emulation = 1;
    if (request.form == DoorForm::door32) {
        std::optional<Door32File> drop = readDoor32(request.dropFile, error);
        if (!drop) return DoorOpened::failed;
        // A local caller is handed back before there is a stream, a hook or a report line.
        if (drop->communication == 0) return DoorOpened::local;
        // The number comes from a file and may not be open here, or may be something other than a
        // socket, so it is checked before a stream is built on it.
        if (!isSocket(drop->handle)) {
            error = "DOOR32.SYS line 2: handle " + std::to_string(drop->handle) +
                    " is not a socket open in this process";
            return DoorOpened::failed;
        }
        fd = drop->handle;
        emulation = drop->emulation;
        limits.timeLeft = std::chrono::minutes(drop->minutesLeft);
    }
    if (telnet) {
        c.stream = std::make_unique<TelnetTransport>(fd, negotiate);
    } else {
        c.stream = std::make_unique<StreamTransport>(STDIN_FILENO, STDOUT_FILENO);
    }
    c.address = peerAddress(fd);
    if (emulation == 0) {
        tellCaller(*c.stream, "ARBLEX shows ANSI art; your terminal is set to ASCII only.");
        error = "the caller's terminal is ASCII only (DOOR32.SYS emulation 0)";
        return DoorOpened::failed;
    }
    // Other forms leave timeLeft at 0, which CallerLine reads as no limit, so the form is tested
    // too. For a drop file 0 or less means the time is used up, and passing it on would give an
    // unlimited call.
    if (request.form == DoorForm::door32 && limits.timeLeft.count() <= 0) {
        tellCaller(*c.stream, "No time is left for this call.");
        error = "the caller has no minutes left (DOOR32.SYS line 9)";
        return DoorOpened::failed;
    }
    // Null for a plain stream, which then skips the telnet steps and keeps an empty type.
    auto* telnetStream = dynamic_cast<TelnetTransport*>(c.stream.get());
    // Waits before the type and size are read, since the client's answers carry them.
    if (telnetStream != nullptr && negotiate) telnetStream->awaitAnswers(answerWait);
    if (telnetStream != nullptr) c.type = telnetStream->terminalType();
    if (c.stream->gone()) {
        setCallEnd("caller gone");
        reportCall();
        error = "the caller hung up before the reading began";
        return DoorOpened::failed;
    }
    int columns = 80, rows = 25;
    c.stream->size(columns, rows);
    c.size = std::to_string(columns) + "x" + std::to_string(rows);
    SessionSettings settings;
    settings.facts = callerTerminalFacts(c.type);
    // Needs both sides: an issue that uses the bright backgrounds and a terminal type known to
    // take the switch.
    settings.facts.iceBlink = request.issueUsesIce && takesIceColours(c.type);
    settings.forcedColours = request.colours;
    settings.keepPalette = request.keepPalette;
    std::optional<TerminalProfile> profile = chooseSessionProfile(*c.stream, settings, error);
    if (!profile) {
        tellCaller(*c.stream, error);
        return DoorOpened::failed;
    }
    // The caller hears only a general sentence; the reason stays in error for whoever called
    // openDoor.
    if (!sendStderrToLog(error)) {
        tellCaller(*c.stream, "ARBLEX cannot start here just now.");
        return DoorOpened::failed;
    }
    c.line = std::make_unique<CallerLine>(*c.stream, limits);
    addShutdownHook(&reportCall);  // after the session's end has gone out
    // The idle and time limits count from start, so the wait for telnet answers is not charged to
    // the caller.
    startAnsiSession(*c.line, *profile, {}, [] { call().line->start(); });
    if (telnetStream != nullptr) telnetStream->sessionStarted();
    // Added after reportCall, so it runs before it: the session's last bytes are sent and the
    // connection shut before the line counts them.
    addShutdownHook(&closeCall);
    return DoorOpened::caller;
}

}  // namespace arblex
