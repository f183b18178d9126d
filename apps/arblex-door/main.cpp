// Entry point: the listener, one reader process per caller.
#include <cstdio>

#include "command/command_line.h"
#include "door_server.h"

// An error wins over help: "--help --nodes 0" prints the message and the usage on standard error
// and returns 2, while --help alone goes to standard output.
int main(int argc, char** argv) {
    if (arblex::versionAsked(argc, argv)) return arblex::writeVersion("arblex-door");
    arblex::ServerOptions options = arblex::parseServerOptions(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "arblex-door: %s\n%s", options.error.c_str(), arblex::serverUsage);
        return 2;
    }
    if (options.help) return arblex::writeStandardOutput("arblex-door", arblex::serverUsage);
    return arblex::runServer(options);
}
