// The DOS keyboard services. Extended keys arrive as 0 followed by their scan code.
#pragma once
#include <cstdint>

namespace arblex {

// Console input without echo (AH=07h): waits for a key.
uint8_t readKey();
// Direct console input (AH=06h, DL=FFh): false when no key is waiting.
bool pollKey(uint8_t& code);

// Host side: codes as the reads will deliver them, an extended key as 0 then
// its scan code (one keystroke). False when the buffer is full and the key
// is dropped.
bool queueKeyCode(uint8_t code);
bool keyWaiting();
void clearKeyQueue();

}  // namespace arblex
