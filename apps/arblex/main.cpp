// Entry point: the host comes up, then the driver runs the issue.
#include "startup.h"
#include "program/program.h"

int main(int argc, char** argv) {
    if (int status = arblex::startHost(argc, argv); status != 0) return status;
    arblex::runProgram();
}
