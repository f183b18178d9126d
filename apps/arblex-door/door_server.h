// arblex-door: a telnet server of its own. Each caller gets a node, a
// process of its own (`arblex --telnet` on the connection), so nodes share
// nothing; caller N+1 is told the nodes are busy. Each call leaves one log
// line; SIGTERM gives every caller the closing screen, then ends.
#pragma once
#include <string>

namespace arblex {

struct ServerOptions {
    std::string address = "127.0.0.1";
    int port = 2323;
    int nodes = 16;
    int idleSeconds = 600;
    std::string reader;  // the arblex binary each node runs
    std::string error;   // not empty: the command line is wrong
    bool help = false;
};

ServerOptions parseServerOptions(int argc, const char* const* argv);
extern const char serverUsage[];

// Serves until SIGTERM or SIGINT; the process's exit status.
int runServer(const ServerOptions& options);

}  // namespace arblex
