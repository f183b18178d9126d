/*
 * Puts the PC back first, then fault plans, memory pool and keys.
 */
#include "dos/machine.h"

#include "dos/faults.h"
#include "dos/keyboard.h"
#include "pc/machine.h"

namespace arblex {

void resetMachine(PoolLayout layout) {
    resetPc();
    clearFaults();
    resetMemoryPool(layout);
    clearKeyQueue();
}

}  // namespace arblex
