/*
 * Forwards each call straight to the installed gate, with no nesting count; without a gate both do
 * nothing.
 */
#include "pc/interrupts.h"

namespace arblex {
namespace {
InterruptGate* currentGate = nullptr;
}

void disableInterrupts() {
    if (currentGate != nullptr) currentGate->disable();
}

void enableInterrupts() {
    if (currentGate != nullptr) currentGate->enable();
}

void installInterruptGate(InterruptGate* gate) {
    currentGate = gate;
}

}  // namespace arblex
