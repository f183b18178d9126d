/*
 * Turns SDL's key-down and text events into the bytes a DOS console would deliver, by two separate
 * paths. Key-downs are tried in order: the window's own shortcuts, then keys with a fixed control
 * byte, then extended keys. A key-down that matches none of these gives an empty result, so a
 * typed letter is not entered twice when its text event arrives. No state is kept between calls.
 */
#include "host/window/window_keys.h"

#include <string_view>

#include "host/common/scan_codes.h"
#include "host/common/utf8.h"
#include "pc/cp437.h"

namespace arblex {
namespace {

uint8_t extendedScanCode(SDL_Keycode key) {
    switch (key) {
        case SDLK_UP:
            return scanCode::up;
        case SDLK_DOWN:
            return scanCode::down;
        case SDLK_LEFT:
            return scanCode::left;
        case SDLK_RIGHT:
            return scanCode::right;
        case SDLK_PAGEUP:
            return scanCode::pageUp;
        case SDLK_PAGEDOWN:
            return scanCode::pageDown;
        case SDLK_HOME:
            return scanCode::home;
        case SDLK_END:
            return scanCode::end;
        case SDLK_INSERT:
            return scanCode::insert;
        case SDLK_DELETE:
            return scanCode::del;
        default:
            break;
    }
    // SDL numbers F1 to F10 consecutively, so the distance from F1 carries over to the scan codes:
    // F3 gives f1 + 2. Zero below means no extended key.
    if (key >= SDLK_F1 && key <= SDLK_F10)
        return static_cast<uint8_t>(scanCode::f1 + (key - SDLK_F1));
    return 0;
}

}  // namespace

WindowKey translateKeyDown(const SDL_Keysym& key) {
    const bool alt = (key.mod & KMOD_ALT) != 0;
    const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
    // Tested before plain Enter; otherwise Alt+Enter would send 13 instead of switching the screen
    // mode.
    if (key.sym == SDLK_F11 || (alt && enter)) return {{}, WindowAction::toggleFullScreen};
    if (key.sym == SDLK_F12) return {{}, WindowAction::screenshot};
    // Once the question is answered F1 is the window's; before, it is a key like any other.
    if (key.sym == SDLK_F1) return {{0, scanCode::f1}, WindowAction::help};
    if (enter) return {{13}};
    switch (key.sym) {
        case SDLK_ESCAPE:
            return {{27}};
        case SDLK_BACKSPACE:
            return {{8}};
        case SDLK_TAB:
            return {{9}};
        default:
            break;
    }
    if (uint8_t scan = extendedScanCode(key.sym); scan != 0) return {{0, scan}};
    return {};
}

std::vector<uint8_t> translateText(const char* utf8) {
    std::vector<uint8_t> codes;
    // The view measures the string up to its terminator, so utf8 must not be null.
    std::string_view rest(utf8);
    while (!rest.empty()) {
        // A malformed or cut-off sequence is no key: its bytes are passed over one by one.
        const Utf8Read read = readUtf8(rest);
        const bool whole = read.result == Utf8Read::Result::complete;
        const int code = whole ? unicodeToCp437(read.codePoint) : -1;
        // Zero is dropped along with negative results, because a 0 byte would read as the start of
        // an extended key.
        if (code > 0) codes.push_back(static_cast<uint8_t>(code));
        rest.remove_prefix(whole ? read.length : 1);
    }
    return codes;
}

bool isModifier(SDL_Keycode key) {
    switch (key) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_MODE:
        case SDLK_CAPSLOCK:
        case SDLK_NUMLOCKCLEAR:
        case SDLK_SCROLLLOCK:
            return true;
        default:
            return false;
    }
}

}  // namespace arblex
