// SDL's key events as the DOS key codes the reader expects.
#include "host/window/window_keys.h"

#include <gtest/gtest.h>

namespace arblex {
namespace {

struct KeyCase {
    const char* what;
    SDL_Keycode key;
    Uint16 modifiers;
    // Empty when the reader gets nothing from the key. Codes and action are independent: F1 yields
    // both.
    std::vector<uint8_t> codes;
    WindowAction action;
};

TEST(WindowKeys, KeyDownEvents) {
    // Plain keys give one code, extended keys a 0 and then the scan code, so Up is {0, 72}. The
    // modifier decides for Enter: alone it is 13, with Alt it gives no code and switches full
    // screen. A letter gives nothing here because it arrives as text, and would otherwise count
    // twice.
    const KeyCase cases[] = {
        {"Enter", SDLK_RETURN, 0, {13}, WindowAction::none},
        {"keypad Enter", SDLK_KP_ENTER, 0, {13}, WindowAction::none},
        {"Esc", SDLK_ESCAPE, 0, {27}, WindowAction::none},
        {"Backspace", SDLK_BACKSPACE, 0, {8}, WindowAction::none},
        {"Tab", SDLK_TAB, 0, {9}, WindowAction::none},
        {"Up", SDLK_UP, 0, {0, 72}, WindowAction::none},
        {"Down", SDLK_DOWN, 0, {0, 80}, WindowAction::none},
        {"Left", SDLK_LEFT, 0, {0, 75}, WindowAction::none},
        {"Right", SDLK_RIGHT, 0, {0, 77}, WindowAction::none},
        {"PgUp", SDLK_PAGEUP, 0, {0, 73}, WindowAction::none},
        {"PgDn", SDLK_PAGEDOWN, 0, {0, 81}, WindowAction::none},
        {"Home", SDLK_HOME, 0, {0, 71}, WindowAction::none},
        {"End", SDLK_END, 0, {0, 79}, WindowAction::none},
        {"F1, the window's once the question is answered", SDLK_F1, 0, {0, 59}, WindowAction::help},
        {"F10", SDLK_F10, 0, {0, 68}, WindowAction::none},
        {"a letter comes as text", SDLK_a, 0, {}, WindowAction::none},
        {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, {}, WindowAction::none},
        {"F11", SDLK_F11, 0, {}, WindowAction::toggleFullScreen},
        {"Alt+Enter", SDLK_RETURN, KMOD_LALT, {}, WindowAction::toggleFullScreen},
        {"F12", SDLK_F12, 0, {}, WindowAction::screenshot},
    };
    for (const KeyCase& c : cases) {
        // Zeroed first, so that the result can rest only on the two fields set below.
        SDL_Keysym key{};
        key.sym = c.key;
        key.mod = c.modifiers;
        const WindowKey got = translateKeyDown(key);
        EXPECT_EQ(got.codes, c.codes) << c.what;
        EXPECT_EQ(got.action, c.action) << c.what;
    }
}

TEST(WindowKeys, TextAsCodePage437) {
    // Characters without a code are dropped with no substitute, and the rest of the text goes on:
    // C1 81 would decode to 0x41, 'A', but only the z after it comes through. One literal is split
    // before its b because a hex escape swallows every hex digit that follows it.
    const struct {
        const char* utf8;
        std::vector<uint8_t> codes;
    } cases[] = {
        {"y", {'y'}},
        {"Y", {'Y'}},
        {"\xC3\xA9", {0x82}},      // é
        {"\xE2\x96\x91", {0xB0}},  // light shade
        {"a\xC3\xBC"
         "b",
         {'a', 0x81, 'b'}},        // ü between letters
        {"\xE2\x82\xAC", {}},      // the euro sign has no code
        {"\xF0\x9F\x98\x80", {}},  // nor has an emoji
        {"\xC1\x81z", {'z'}},      // an overlong 'A' is no letter
    };
    // EXPECT rather than ASSERT, so one bad text does not hide the others.
    for (const auto& c : cases) EXPECT_EQ(translateText(c.utf8), c.codes) << c.utf8;
}

}  // namespace
}  // namespace arblex
