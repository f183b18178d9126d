// What the page's script calls: keys in, samples and the picture out. The
// picture is drawn from the virtual VGA's memory in an animation frame asked
// for only when it changed.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>

#include "content/article_table.h"
#include "dos/keyboard.h"
#include "host/web/web_audio.h"
#include "host/web/web_screen.h"
#include "host/web/web_waiter.h"
#include "pc/cp437.h"
#include "pc/display_snapshot.h"
#include "pc/text_raster/screen_geometry.h"
#include "pc/vga.h"
#include "program/scene.h"
#include "reader/menu.h"

namespace {

arblex::WebScreen& screen() {
    static arblex::WebScreen instance(*arblex::builtInVgaFont());
    return instance;
}

}  // namespace

extern "C" {

// One DOS key code; an extended key is two calls, 0 then its scan code.
EMSCRIPTEN_KEEPALIVE void arblex_key(int code) {
    arblex::queueKeyCode(static_cast<uint8_t>(code));
}

// 1 while typed keys wait in the keyboard buffer for the program to take them.
EMSCRIPTEN_KEEPALIVE int arblex_keys_waiting() {
    return arblex::keyWaiting() ? 1 : 0;
}

// Brings the 720x400 picture up to date with the display; 1 when it changed.
EMSCRIPTEN_KEEPALIVE int arblex_screen_update() {
    return screen().update(arblex::currentRetrace()) ? 1 : 0;
}

// 1 when arblex_screen_update would draw something new; compares only.
EMSCRIPTEN_KEEPALIVE int arblex_screen_changed() {
    return screen().changed(arblex::currentRetrace()) ? 1 : 0;
}

// The retrace the monitor is in now, counted from the clock's epoch.
EMSCRIPTEN_KEEPALIVE int arblex_retrace() {
    return static_cast<int>(arblex::currentRetrace());
}

// Milliseconds until the cursor's blink next changes the picture; -1: never.
EMSCRIPTEN_KEEPALIVE int arblex_next_blink_ms() {
    return arblex::millisecondsToNextBlink();
}

// The screen the reader has in front of them: 0 question, 1 menu, 2 viewer, 3 closing.
EMSCRIPTEN_KEEPALIVE int arblex_scene() {
    return static_cast<int>(arblex::currentScene.load());
}

// Where the menu's titles are, for a tap or a click on one: six ints, the
// first title's row and column, how many lines show, a title's length, the
// highlighted article and the article on the first line.
EMSCRIPTEN_KEEPALIVE const int* arblex_menu() {
    static int out[6];
    const arblex::MenuState& m = arblex::menuState;
    const int values[6] = {arblex::menuFirstRow, arblex::menuFirstColumn,
                           arblex::menuLines,    arblex::titleLength,
                           m.selection,          m.firstVisible};
    std::copy(values, values + 6, out);
    return out;
}

// The picture: 720x400 pixels of red, green, blue and alpha.
EMSCRIPTEN_KEEPALIVE const uint8_t* arblex_screen_pixels() {
    return screen().rgba();
}

// Where the picture goes in a canvas of width x height pixels, as the window
// shows it: six ints, the whole-number scales across and down for the crisp
// first step, then x, y, width and height of the smooth stretch's target.
EMSCRIPTEN_KEEPALIVE const int* arblex_screen_layout(int width, int height) {
    static int out[6];
    const arblex::ScreenLayout l = arblex::layoutScreen(width, height, arblex::PixelShape::monitor);
    const int values[6] = {l.scaleX,    l.scaleY,        l.picture.x,
                           l.picture.y, l.picture.width, l.picture.height};
    std::copy(values, values + 6, out);
    return out;
}

// 4000 bytes: 80x25 cells of character and attribute.
EMSCRIPTEN_KEEPALIVE const uint8_t* arblex_text_memory() {
    return arblex::vga().textMemory;
}

// 768 bytes: 256 entries of red, green and blue, 6 bits each.
EMSCRIPTEN_KEEPALIVE const uint8_t* arblex_dac() {
    return arblex::vga().dac;
}

// One of the 16 text colours as the DAC now shows it, 0xRRGGBB.
EMSCRIPTEN_KEEPALIVE int arblex_text_colour(int colour) {
    const uint8_t entry = arblex::dacEntryOfColour(static_cast<uint8_t>(colour));
    return static_cast<int>(arblex::dacColour(arblex::vga().dac, entry));
}

// Row in bits 0-7, column in bits 8-15, bit 16 set while the cursor shows.
EMSCRIPTEN_KEEPALIVE int arblex_cursor() {
    const arblex::VgaState& v = arblex::vga();
    return v.cursorRow | (v.cursorColumn << 8) | (v.cursorVisible ? 1 << 16 : 0);
}

// The audio callback: count samples, unsigned 8-bit, silence 0x80.
EMSCRIPTEN_KEEPALIVE const uint8_t* arblex_audio_pull(int count) {
    return arblex::pullAudioSamples(count > 0 ? static_cast<size_t>(count) : 0);
}

// Four doubles: deadlines met, early timer wakes, total and worst lateness in ms.
EMSCRIPTEN_KEEPALIVE const double* arblex_wait_stats() {
    return &arblex::webWaiter().stats.deadlinesMet;
}

// The page draws and types with the same code page as the terminal host.
EMSCRIPTEN_KEEPALIVE int arblex_cp437_to_unicode(int code) {
    return static_cast<int>(arblex::cp437ToUnicode[static_cast<uint8_t>(code)]);
}
EMSCRIPTEN_KEEPALIVE int arblex_unicode_to_cp437(int codePoint) {
    return arblex::unicodeToCp437(static_cast<char32_t>(codePoint));
}

}  // extern "C"
