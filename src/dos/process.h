// Program exit (AH=4Ch) and the host's clean-up on every way out.
#pragma once
#include <cstdint>

namespace arblex {

// Runs the shutdown hooks, newest first, then ends the process.
[[noreturn]] void exitProgram(uint8_t code);
// Hooks run once, on exitProgram or on a terminating signal.
void addShutdownHook(void (*hook)());
void runShutdownHooks();
// How the process ends once the hooks have run: std::exit unless a host whose
// foreground runs on a thread of its own ends that thread instead. An end
// must not return; nullptr restores std::exit.
void installProcessEnd(void (*end)(uint8_t code));

}  // namespace arblex
