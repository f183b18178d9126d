#include "dos/process.h"

#include <cstdlib>
#include <vector>

#include "dos/machine.h"

namespace arblex {
namespace {
std::vector<void (*)()>& hooks() {
    return machine::dos.shutdownHooks;
}
}  // namespace

void addShutdownHook(void (*hook)()) {
    hooks().push_back(hook);
}

void runShutdownHooks() {
    auto& list = hooks();
    while (!list.empty()) {
        auto hook = list.back();
        list.pop_back();
        hook();
    }
}

void exitProgram(uint8_t code) {
    runShutdownHooks();
    std::exit(code);
}

}  // namespace arblex
