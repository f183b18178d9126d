// Entry point of the page: the browser hosts come up, then the driver runs the issue.
#include "page_pack.h"
#include "program/program.h"
#include "startup.h"

int main() {
    if (!arblex::takePagePack()) return 1;  // a maker's pack that is damaged: nothing drawn
    arblex::startWebHosts();
    arblex::runProgram();
}
