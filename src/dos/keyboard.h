// The DOS keyboard services. Extended keys arrive as 0 followed by their scan code.
#pragma once
#include <cstdint>

namespace arblex {

// Console input without echo (AH=07h): waits for a key.
uint8_t readKey();
// Direct console input (AH=06h, DL=FFh): false when no key is waiting.
bool pollKey(uint8_t& code);

// Host side: the terminal decoder queues codes here.
void queueKeyCode(uint8_t code);
bool keyWaiting();
void clearKeyQueue();

}  // namespace arblex
