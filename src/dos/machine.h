// The whole machine, the PC and the DOS services on it, back to the state
// after start-up: the one reset tests use before and after each case.
#pragma once
#include "dos/memory.h"

namespace arblex {

// resetPc, then no injected faults, a fresh memory pool with the given
// layout and an empty key queue.
void resetMachine(PoolLayout layout = {});

}  // namespace arblex
