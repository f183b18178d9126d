/*
 * Hands a host's three hooks to their installers, and resets the machine through its parts' own
 * setters, with an empty hook record restoring the defaults.
 */
#include "pc/machine.h"

#include "pc/bios.h"
#include "pc/ports.h"
#include "pc/vga.h"

namespace arblex {

void installHostHooks(const HostHooks& hooks) {
    installWaiter(hooks.waiter);
    installInterruptGate(hooks.gate);
    installSoundOutput(hooks.soundOutput);
}

void resetPc() {
    overridePorts(nullptr);
    installHostHooks({});
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int number = 0; number < 256; ++number) {
        setInterruptVector(static_cast<uint8_t>(number), nullptr);
    }
    for (uint8_t n = 0; n < 4; ++n) setBiosPrinterPort(n, 0);
    resetVga();
}

}  // namespace arblex
