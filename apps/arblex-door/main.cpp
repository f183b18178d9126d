// Entry point: the listener, one reader process per caller.
#include <cstdio>

#include "about.h"
#include "door_server.h"

int main(int argc, char** argv) {
    if (arblex::printedVersion("arblex-door", argc, argv)) return 0;
    arblex::ServerOptions options = arblex::parseServerOptions(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "arblex-door: %s\n%s", options.error.c_str(), arblex::serverUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(arblex::serverUsage, stdout);
        return 0;
    }
    return arblex::runServer(options);
}
