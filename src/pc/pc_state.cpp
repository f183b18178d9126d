#include "pc/pc_state.h"

#include <memory>
#include <thread>

#include "pc/bios.h"
#include "pc/ports.h"
#include "pc/vga.h"

namespace arblex {

constinit VirtualPc machine::pc;

namespace {

// What the host installed, as the services below use it.
HostHooks& hooks = machine::pc.hooks;

}  // namespace

void installWaiter(Waiter* waiter) {
    hooks.waiter = waiter;
}

void installInterruptGate(InterruptGate* gate) {
    hooks.gate = gate;
}

void installSoundOutput(SoundOutput* output) {
    hooks.soundOutput = output;
}

void waitUntil(HostClock::time_point deadline, bool wakeOnInput) {
    if (hooks.waiter != nullptr) {
        hooks.waiter->waitUntil(deadline, wakeOnInput);
    } else {
        std::this_thread::sleep_until(deadline);
    }
}

void disableInterrupts() {
    if (hooks.gate != nullptr) hooks.gate->disable();
}

void enableInterrupts() {
    if (hooks.gate != nullptr) hooks.gate->enable();
}

void startSoundOutput() {
    if (hooks.soundOutput == nullptr) return;
    // Opening a host's audio can take a tenth of a second: what is on the
    // virtual screen by now (the answer to the question) is shown first.
    waitUntil(nextRetraceStart(HostClock::now()));
    hooks.soundOutput->start();
}

void stopSoundOutput() {
    if (hooks.soundOutput != nullptr) hooks.soundOutput->stop();
}

void resetPc() {
    // The record made anew in place, from the same initializers as at start-up.
    std::destroy_at(&machine::pc);
    std::construct_at(&machine::pc);
}

}  // namespace arblex
