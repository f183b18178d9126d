#include "host/window/window_keys.h"

#include "host/common/scan_codes.h"
#include "pc/cp437.h"

namespace arblex {
namespace {

// Decodes one UTF-8 sequence at s, advancing it; U+FFFD for a malformed one.
char32_t nextCodePoint(const unsigned char*& s) {
    const unsigned char lead = *s++;
    int extra = lead < 0x80           ? 0
                : (lead >> 5) == 0x6  ? 1
                : (lead >> 4) == 0xE  ? 2
                : (lead >> 3) == 0x1E ? 3
                                      : -1;
    if (extra < 0) return 0xFFFD;
    char32_t u = extra == 0 ? lead : lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        if ((*s & 0xC0) != 0x80) return 0xFFFD;
        u = (u << 6) | (*s++ & 0x3F);
    }
    return u;
}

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
    if (key >= SDLK_F1 && key <= SDLK_F10)
        return static_cast<uint8_t>(scanCode::f1 + (key - SDLK_F1));
    return 0;
}

}  // namespace

WindowKey translateKeyDown(const SDL_Keysym& key) {
    const bool alt = (key.mod & KMOD_ALT) != 0;
    const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
    if (key.sym == SDLK_F11 || (alt && enter)) return {{}, WindowAction::toggleFullScreen};
    if (key.sym == SDLK_F12) return {{}, WindowAction::screenshot};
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
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    while (*s != 0) {
        const int code = unicodeToCp437(nextCodePoint(s));
        if (code > 0) codes.push_back(static_cast<uint8_t>(code));
    }
    return codes;
}

}  // namespace arblex
