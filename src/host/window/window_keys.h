// SDL's keyboard events as the DOS console's key codes: text as code page 437
// bytes, the keys that send no text (Esc, Enter, Backspace, Tab, the cursor
// and function keys) from their key-down events, and the window's own keys.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace arblex {

enum class WindowAction { none, toggleFullScreen, screenshot, help };

struct WindowKey {
    std::vector<uint8_t> codes;  // extended keys as 0 and their scan code
    WindowAction action = WindowAction::none;
};

// Keys that type text give nothing here: their text event carries them.
WindowKey translateKeyDown(const SDL_Keysym& key);
// The code page 437 bytes of typed UTF-8 text; characters it lacks are dropped.
std::vector<uint8_t> translateText(const char* utf8);
// Shift, Ctrl, Alt, the system keys and the lock keys: pressed alone, no key of their own.
bool isModifier(SDL_Keycode key);

}  // namespace arblex
