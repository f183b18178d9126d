// The key codes the reader acts on, as pollKey delivers them.
#pragma once
#include <cstdint>

#include "dos/keyboard.h"

namespace arblex::key {
constexpr uint8_t enter = 13;
constexpr uint8_t escape = 27;
constexpr uint8_t up = 72;        // also 'H'
constexpr uint8_t pageUp = 73;    // also 'I'
constexpr uint8_t down = 80;      // also 'P'
constexpr uint8_t pageDown = 81;  // also 'Q'
}  // namespace arblex::key

namespace arblex {
// The reader's key wait: poll until a code arrives (the host blocks meanwhile).
inline uint8_t pollUntilKey() {
    uint8_t code = 0;
    while (!pollKey(code)) {
    }
    return code;
}
}  // namespace arblex
