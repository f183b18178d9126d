// Real clients, as callers use them: Debian's telnet in a pseudo-terminal
// calling arblex-door, and ssh through an sshd of the test's own on loopback
// whose account runs the reader as its ForceCommand.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "door_screens.h"
#include "door_server.h"
#include "pty_session.h"
#include "test_folder.h"

namespace arblex {
namespace {

// Runs a command to its end; its exit status, with what it wrote in output.
int runCommand(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char chunk[512];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The question answered, the menu, then Esc: the closing screen, and the client ends.
void readToTheEnd(PtySession& client, int status) {
    ASSERT_TRUE(client.waitForText(4, "handle it?", guard)) << client.output().substr(0, 400);
    client.send("n");
    ASSERT_TRUE(client.waitFor(menuShown, guard));
    client.send("\x1b");
    ASSERT_TRUE(client.waitFor(closingShown, guard));
    EXPECT_EQ(client.waitExit(guard), status);
}

TEST(RealClients, TelnetInATerminalCallsArblexDoor) {
    const std::string telnet = "/usr/bin/telnet";
    if (::access(telnet.c_str(), X_OK) != 0)
        GTEST_SKIP() << "no " << telnet << " (inetutils-telnet)";
    DoorServer server({});
    ASSERT_GT(server.port(), 0) << server.log();
    const std::filesystem::path folder = makeTestFolder("arblex-telnet");
    PtySession client(telnet, folder.string(), {}, 80, 25,
                      {"127.0.0.1", std::to_string(server.port())});
    readToTheEnd(client, 0);
    ASSERT_TRUE(server.waitForLines("\"closing screen\"", 1)) << server.log();
    // telnet sends its TERM as RFC 1091 spells types: in capitals.
    EXPECT_NE(server.log().find(" XTERM-256COLOR 80x25 "), std::string::npos) << server.log();
}

// A port nobody listens on just now, for a server that cannot be handed a socket.
int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

bool listening(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// sshd run as root needs its privilege-separation folder, which Debian's
// service makes at its start: made here the same way (0755) where it is
// missing, and left, as it is sshd's own. Any other user's sshd needs none.
void providePrivilegeSeparationFolder() {
    const char* folder = "/run/sshd";
    if (::geteuid() != 0 || ::access(folder, F_OK) == 0) return;
    if (::mkdir(folder, 0755) != 0 && errno != EEXIST) FAIL() << "cannot make " << folder;
    ASSERT_EQ(::chmod(folder, 0755), 0) << folder;  // whatever the umask
}

TEST(RealClients, SshToAnAccountWhoseForceCommandIsTheReader) {
    const std::string sshd = "/usr/sbin/sshd", ssh = "/usr/bin/ssh", keygen = "/usr/bin/ssh-keygen";
    for (const std::string& p : {sshd, ssh, keygen})
        if (::access(p.c_str(), X_OK) != 0)
            GTEST_SKIP() << "no " << p << " (openssh-server, openssh-client)";
    const std::filesystem::path folder = makeTestFolder("arblex-ssh");
    const std::string dir = folder.string();
    std::string out;
    ASSERT_EQ(runCommand(keygen + " -q -t ed25519 -N '' -f " + dir + "/host_key", out), 0) << out;
    ASSERT_EQ(runCommand(keygen + " -q -t ed25519 -N '' -f " + dir + "/caller_key", out), 0) << out;
    std::filesystem::copy_file(dir + "/caller_key.pub", dir + "/authorized_keys");
    const int port = freePort();
    std::ofstream(dir + "/sshd_config")
        << "ListenAddress 127.0.0.1:" << port << "\n"
        << "HostKey " << dir << "/host_key\n"
        << "PidFile " << dir << "/sshd.pid\n"
        << "AuthorizedKeysFile " << dir << "/authorized_keys\n"
        << "PasswordAuthentication no\nKbdInteractiveAuthentication no\nUsePAM no\n"
        << "StrictModes no\nPermitRootLogin prohibit-password\n"
        << "ForceCommand env LANG=C.UTF-8 SDL_AUDIODRIVER=dummy " << readerProgram << "\n";
    ASSERT_NO_FATAL_FAILURE(providePrivilegeSeparationFolder());
    // sshd says itself why it cannot run here.
    if (runCommand(sshd + " -t -f " + dir + "/sshd_config", out) != 0)
        GTEST_SKIP() << "sshd cannot run here: " << out;
    PtySession server(sshd, dir, {}, 80, 25, {"-D", "-e", "-f", dir + "/sshd_config"});
    // The client retries until the server listens, a bounded number of times.
    for (int attempt = 0; attempt < 100 && !listening(port); ++attempt)
        server.waitFor([](const VtermScreen&) { return false; }, 100ms);
    PtySession client(ssh, dir, {}, 80, 25,
                      {"-tt", "-p", std::to_string(port), "-i", dir + "/caller_key", "-o",
                       "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o",
                       "BatchMode=yes", "-o", "LogLevel=ERROR", "127.0.0.1"});
    readToTheEnd(client, 0);
}

}  // namespace
}  // namespace arblex
