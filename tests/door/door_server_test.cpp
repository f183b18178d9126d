// arblex-door with scripted callers on loopback: nodes, the busy line, the
// idle end, SIGTERM, lost carriers and hostile input, each ending with the
// server answering the next caller.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "door_screens.h"
#include "door_server.h"
#include "telnet_caller.h"

namespace arblex {
namespace {

// Plays callers against a server started afresh for each test, and judges the result from the
// caller's screen, the server's log and its child processes. call() connects and wraps the
// descriptor in a TelnetCaller; expectServed() runs a whole call from the question to the closing
// screen, and several tests end with it to show that a node can still be had. Keys are mostly sent
// only once the screen they answer has been seen, and a log line is waited for before the log is
// judged, unless stop() has already drained it.
std::unique_ptr<TelnetCaller> call(const DoorServer& server, CallerSide side = {}) {
    return std::make_unique<TelnetCaller>(server.connect(), side);
}

// A caller reads to the menu and leaves by Esc: the server still serves.
void expectServed(DoorServer& server) {
    // An ASSERT that fails in here leaves only this helper; the test that called it goes on, with
    // the failure recorded.
    auto caller = call(server);
    ASSERT_TRUE(caller->waitForText(4, "handle it?", guard));
    caller->send("n");
    ASSERT_TRUE(caller->waitFor(menuShown, guard));
    caller->send("\x1b");
    ASSERT_TRUE(caller->waitClosed(guard));
    EXPECT_TRUE(closingShown(caller->screen()));
}

TEST(DoorServer, TheCallerAfterTheLastNodeIsToldAndSigtermGivesEveryCallerTheClosingScreen) {
    DoorServer server({"--nodes", "2"});
    ASSERT_GT(server.port(), 0) << server.log();
    auto first = call(server), second = call(server);
    // Both callers are brought to the menu first, so both nodes are surely taken when the third
    // one calls.
    for (auto* caller : {first.get(), second.get()}) {
        ASSERT_TRUE(caller->waitForText(4, "handle it?", guard));
        caller->send("n");
        ASSERT_TRUE(caller->waitFor(menuShown, guard));
    }
    auto third = call(server);
    ASSERT_TRUE(third->waitClosed(guard));
    EXPECT_EQ(third->text(), "all 2 nodes are busy, call again\r\n");
    // Zero means that the server ended by itself: had it been killed at the limit, stop() would
    // return -1.
    EXPECT_EQ(server.stop(), 0);
    // Read after the server has gone: what was sent before the close can still be received.
    for (auto* caller : {first.get(), second.get()}) {
        EXPECT_TRUE(caller->waitClosed(guard));
        EXPECT_TRUE(closingShown(caller->screen()));
    }
    // Exact counts without a wait, since stop() has read the log to its end: two callers closed,
    // one refused.
    EXPECT_EQ(DoorServer::linesWith(server.log(), "\"server closing\""), 2u) << server.log();
    EXPECT_EQ(DoorServer::linesWith(server.log(), "\"refused: all nodes busy\""), 1u);
}

TEST(DoorServer, ACallerWhoTypesNothingIsShownTheClosingScreenAfterTheIdleTime) {
    DoorServer server({"--idle-minutes", "0.02"});  // a second
    auto caller = call(server);
    ASSERT_TRUE(caller->waitClosed(guard));
    EXPECT_TRUE(closingShown(caller->screen()));
    // The text spans the screen size and the reason, so both must stand side by side in one line.
    ASSERT_TRUE(server.waitForLines("80x25 \"idle\"", 1)) << server.log();
    EXPECT_TRUE(server.waitForNodes(0));
}

TEST(DoorServer, EachCallLeavesOneLineSayingWhoHowAndWhatItCost) {
    DoorServer server({});
    expectServed(server);
    ASSERT_TRUE(server.waitForLines("\"closing screen\"", 1)) << server.log();
    // Time, caller's port and byte count differ from run to run and are matched as digits;
    // terminal, size and reason are fixed.
    const std::regex line(
        "arblex-door: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ 127\\.0\\.0\\.1:\\d+ "
        "xterm-256color 80x25 \"closing screen\" \\d+ bytes");
    EXPECT_TRUE(std::regex_search(server.log(), line)) << server.log();
}

// The caller hangs up at each stage: the node is gone, and the server goes on.
TEST(DoorServer, CarrierLostAnywhereEndsTheNodeAndTheServerGoesOn) {
    DoorServer server({});
    struct Stage {
        const char* name;
        // An ASSERT in one of these leaves only the function itself, and the loop below still
        // hangs up and checks the node.
        std::function<void(TelnetCaller&)> reach;
    };
    const Stage stages[] = {
        {"at the question",
         [](TelnetCaller& c) { ASSERT_TRUE(c.waitForText(4, "handle it?", guard)); }},
        {"in the menu",
         [](TelnetCaller& c) {
             ASSERT_TRUE(c.waitForText(4, "handle it?", guard));
             c.send("n");
             ASSERT_TRUE(c.waitFor(menuShown, guard));
         }},
        {"mid-fade",
         [](TelnetCaller& c) {
             ASSERT_TRUE(c.waitForText(4, "handle it?", guard));
             c.send("n");
             // Stops at this text and does not wait for the menu, so the line drops on the way
             // there.
             ASSERT_TRUE(c.waitForText(4, "laugh at you", guard));
         }},
        {"mid-article",
         [](TelnetCaller& c) {
             ASSERT_TRUE(c.waitForText(4, "handle it?", guard));
             c.send("n");
             ASSERT_TRUE(c.waitFor(menuShown, guard));
             // Cursor down, then Enter: the entry below the one first selected.
             c.send("\x1b[B\r");
             ASSERT_TRUE(c.waitFor(
                 [&](const VtermScreen&) {
                     // Searched in all that was received, not in one row of the screen.
                     return c.text().find("Done-O-Meter") != std::string::npos;
                 },
                 guard));
             // Sent without waiting for an answer, so the hang-up can come while these keys are
             // still being handled.
             c.send("\x1b[B\x1b[B\x1b[6~");
         }},
    };
    // Counts over all stages, as the log is never cleared: the fourth stage waits for the fourth
    // "caller gone" line.
    size_t gone = 0;
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.name);
        auto caller = call(server);
        stage.reach(*caller);
        ASSERT_TRUE(server.waitForNodes(1));
        // Taken while the node lives, as the list is empty afterwards. Signal 0 only asks whether
        // the pid exists, and a zombie still does, so the check below fails until the server has
        // collected its child.
        const pid_t node = server.nodes()[0];
        caller->hangUp();
        ASSERT_TRUE(server.waitForLines("\"caller gone\"", ++gone)) << server.log();
        EXPECT_TRUE(server.waitForNodes(0));
        EXPECT_NE(::kill(node, 0), 0);  // reaped: no orphan left
    }
    expectServed(server);
}

std::string repeated(const std::string& piece, size_t times) {
    std::string s;
    s.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) s += piece;
    return s;
}

// Takes ints because 255 in braces would not fit a signed char. Appending one by one also keeps
// zero bytes, at which a C string would end.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

// Whatever a caller sends, it is only keys or refused protocol: the node
// stays within its memory and the server answers the next caller.
TEST(DoorServer, HostileInputLeavesTheServerAnsweringAndMemoryBounded) {
    DoorServer server({"--nodes", "4", "--idle-minutes", "0.05"});
    // A fixed seed: the standard defines this generator's sequence, so each run sends the same
    // garbage.
    std::mt19937 random(38);
    std::string garbage(64 * 1024, '\0');
    for (char& c : garbage) c = static_cast<char>(random());
    std::replace(garbage.begin(), garbage.end(), '\x03', 'x');  // Ctrl-C would end the call
    // Four verbs for each of 256 options, 40 times over: 40960 requests of three bytes, 122880
    // bytes in all.
    std::string storm;
    for (int round = 0; round < 40; ++round)
        for (int option = 0; option < 256; ++option)
            for (int verb : {251, 252, 253, 254}) storm += bytes({255, verb, option});
    struct Case {
        const char* name;
        std::string sent;
        CallerSide side;
    };
    // Inside a subnegotiation a 255 is sent doubled. The largest window thus takes eight for its
    // four data bytes, 255 * 256 + 255 = 65535 each way, and the ninth begins the closing pair.
    const Case cases[] = {
        {"an IAC flood", repeated(bytes({255, 241}), 512 * 1024), {}},
        {"a 1 MB subnegotiation",
         bytes({255, 250, 24, 0}) + std::string(1 << 20, 'x') + bytes({255, 240}),
         {}},
        {"an option storm", storm, {}},
        {"binary garbage", garbage, {}},
        {"NUL and 0xFF bytes", repeated(bytes({0, 255, 255, 0, 13, 0}), 20000), {}},
        {"a window of 0x0", bytes({255, 250, 31, 0, 0, 0, 0, 255, 240}), {}},
        {"a window of 65535x65535",
         bytes({255, 250, 31, 255, 255, 255, 255, 255, 255, 255, 255, 255, 240}),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto caller = call(server, c.side);
        ASSERT_TRUE(caller->waitForText(4, "handle it?", guard));
        caller->sendRaw(c.sent);
        ASSERT_TRUE(server.waitForNodes(1));
        const pid_t node = server.nodes()[0];
        // Everything sent has been read once the node answers a key after it.
        caller->send("\x1b[B");
        // Never satisfied, so this is a pause of half a second, and its result is not looked at.
        caller->waitFor([](const VtermScreen&) { return false; }, 500ms);
        // Needed beside the memory check: residentKb gives 0 for a process that is gone, which
        // would pass any upper limit.
        EXPECT_EQ(::kill(node, 0), 0);  // still reading
        EXPECT_LT(DoorServer::residentKb(node), 64 * 1024);
        // The node must be gone before the next case, whose nodes()[0] would otherwise be this
        // one.
        caller->hangUp();
        ASSERT_TRUE(server.waitForNodes(0));
    }
    EXPECT_LT(DoorServer::residentKb(server.pid()), 16 * 1024);
    expectServed(server);
}

TEST(DoorServer, CallersWhoNeverReadOrNeverSpeakAreLetGoAfterTheIdleTime) {
    DoorServer server({"--nodes", "4", "--idle-minutes", "0.05"});  // three seconds
    // One never reads what the door sends: its window fills and stays full.
    const int deaf = server.connect();
    // A small receive buffer, so that little output is enough to fill it.
    int small = 4096;
    ::setsockopt(deaf, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    // One reads but says nothing, not even its options.
    auto mute = call(server, CallerSide{"", 0, 0, true});
    ASSERT_TRUE(mute->waitForText(4, "handle it?", guard));
    ASSERT_TRUE(mute->waitClosed(guard));
    EXPECT_TRUE(closingShown(mute->screen()));
    // Waited for before deaf is closed: its node has to end while the connection is still open,
    // not because the caller hung up.
    ASSERT_TRUE(server.waitForNodes(0)) << server.log();
    ::close(deaf);
    // The caller who never reads may be logged under either reason, so the two counts are added:
    // one line for each of the two callers.
    EXPECT_TRUE(server.waitForLog([](const std::string& log) {
        return DoorServer::linesWith(log, "\"idle\"") +
                   DoorServer::linesWith(log, "\"caller gone\"") ==
               2;
    })) << server.log();
    EXPECT_LT(DoorServer::residentKb(server.pid()), 16 * 1024);
    expectServed(server);
}

TEST(DoorServer, ManyConnectionsOpenedAndDroppedAtOnceLeaveItServing) {
    DoorServer server({"--nodes", "8"});
    std::vector<int> connections;
    // All 200 are opened before the first is closed, far more at once than the eight nodes can
    // take.
    for (int i = 0; i < 200; ++i) connections.push_back(server.connect());
    for (int fd : connections) ::close(fd);
    ASSERT_TRUE(server.waitForNodes(0)) << server.log();
    EXPECT_LT(DoorServer::residentKb(server.pid()), 16 * 1024);
    expectServed(server);
}

}  // namespace
}  // namespace arblex
