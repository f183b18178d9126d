#include "pc/interrupt_controller.h"

namespace arblex {

uint8_t InterruptController::in(uint16_t port) {
    return port == maskPort ? mask_.load() : 0;  // nothing is ever pending or in service
}

void InterruptController::out(uint16_t port, uint8_t value) {
    if (port == maskPort) {
        mask_ = value;
    } else if (value == 0x20) {
        endOfInterrupts_.add();
    }
}

}  // namespace arblex
