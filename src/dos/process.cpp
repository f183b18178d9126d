/*
 * Ends the program in two steps: shutdown hooks, last added first, then the installed end
 * function.
 */
#include "dos/process.h"

#include <cstdlib>
#include <vector>

#include "dos/dos_state.h"

namespace arblex {
namespace {
std::vector<void (*)()>& hooks() {
    return machine::dos.shutdownHooks;
}
[[noreturn]] void exitProcess(uint8_t code) {
    std::exit(code);
}
void (*processEnd)(uint8_t) = exitProcess;
}  // namespace

void installProcessEnd(void (*end)(uint8_t code)) {
    processEnd = end != nullptr ? end : exitProcess;
}

void addShutdownHook(void (*hook)()) {
    hooks().push_back(hook);
}

void runShutdownHooks() {
    auto& list = hooks();
    while (!list.empty()) {
        auto hook = list.back();
        // Removed before it runs, so a hook that calls exitProgram does not start itself again,
        // and a hook it adds still runs.
        list.pop_back();
        hook();
    }
}

void exitProgram(uint8_t code) {
    runShutdownHooks();
    processEnd(code);
    std::abort();  // an end that returned
}

}  // namespace arblex
