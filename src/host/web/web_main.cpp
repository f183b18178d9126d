// Entry point of the page: the browser host comes up, then the driver runs the issue.
#include "host/web/web_host.h"
#include "shell/program.h"

int main() {
    arblex::startWebHost();
    arblex::runProgram();
}
