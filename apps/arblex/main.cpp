// Entry point: the hosts come up, then the driver runs the issue.
#include "startup.h"

int main(int argc, char** argv) {
    return arblex::runArblex(argc, argv);
}
