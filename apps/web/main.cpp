// Entry point of the page: the browser hosts come up, then the driver runs the issue.
#include "program/program.h"
#include "startup.h"

int main() {
    arblex::startWebHosts();
    arblex::runProgram();
}
