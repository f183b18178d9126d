// "Interrupts disabled": while held, the interrupt context (the sound side)
// does not run. The host decides what that means (the audio device lock).
#pragma once

namespace arblex {

class InterruptGate {
  public:
    virtual ~InterruptGate() = default;
    virtual void disable() = 0;
    virtual void enable() = 0;
};

void disableInterrupts();
void enableInterrupts();
// nullptr restores the default, which has no interrupt context to hold off.
void installInterruptGate(InterruptGate* gate);

}  // namespace arblex
