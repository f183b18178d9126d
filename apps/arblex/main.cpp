// Entry point: the hosts come up, then the driver runs the issue.
#include "program/program.h"
#include "startup.h"

int main(int argc, char** argv) {
    if (int status = arblex::startHosts(argc, argv); status != 0) return status;
    arblex::runProgram();
}
