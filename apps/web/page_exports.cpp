// What the page's script calls: keys in, samples and the picture out. The
// picture is drawn from the virtual VGA's memory in an animation frame asked
// for only when it changed.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "dos/keyboard.h"
#include "host/web/web_audio.h"
#include "host/web/web_screen.h"
#include "host/web/web_waiter.h"
#include "pc/cp437.h"
#include "pc/display_snapshot.h"
#include "pc/text_raster/screen_geometry.h"
#include "pc/vga.h"
#include "program/hands.h"
#include "program/scene.h"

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

// 1 while the program fades the palette in or out.
EMSCRIPTEN_KEEPALIVE int arblex_fading() {
    return arblex::fadeRunning.load() ? 1 : 0;
}

// The hint line for a screen (0-3), UTF-8.
EMSCRIPTEN_KEEPALIVE const char* arblex_hint(int scene) {
    return arblex::sceneHint(static_cast<arblex::Scene>(scene & 3), arblex::HandsHost::page);
}

// The legend, line by line: the reader's lines, then the page's own. Null
// past the last; part 0 is the keys, 1 what they do.
EMSCRIPTEN_KEEPALIVE const char* arblex_legend(int line, int part) {
    const auto reader = arblex::readerLegend();
    const auto page = arblex::hostLegend(arblex::HandsHost::page);
    if (line < 0 || static_cast<size_t>(line) >= reader.size() + page.size()) return nullptr;
    const auto index = static_cast<size_t>(line);
    const arblex::LegendLine& entry =
        index < reader.size() ? reader[index] : page[index - reader.size()];
    return part == 0 ? entry.keys : entry.what;
}

// Lines (or titles) one wheel notch moves in a screen; 0: the wheel does nothing.
EMSCRIPTEN_KEEPALIVE int arblex_wheel_lines(int scene) {
    return arblex::wheelLines(static_cast<arblex::Scene>(scene & 3));
}

// Where the menu's visible titles are: four ints, the first title's row and
// column, how many lines show, a title's length.
EMSCRIPTEN_KEEPALIVE const int* arblex_menu_titles() {
    static int out[4];
    const arblex::MenuTitles t = arblex::menuTitles();
    out[0] = t.firstRow;
    out[1] = t.firstColumn;
    out[2] = t.lines;
    out[3] = t.length;
    return out;
}

// 1 when cell (row, column) is on one of the menu's visible titles.
EMSCRIPTEN_KEEPALIVE int arblex_on_title(int row, int column) {
    const arblex::MenuTitles t = arblex::menuTitles();
    return row >= t.firstRow && row < t.firstRow + t.lines && column >= t.firstColumn &&
           column < t.firstColumn + t.length;
}

// A click or tap on cell (row, column) of the menu: the DOS key codes that
// open the title there, as a count and then the codes; a count of 0 elsewhere.
EMSCRIPTEN_KEEPALIVE const int* arblex_title_click(int row, int column) {
    static int out[1 + 2 * 4 + 1];
    const std::vector<uint8_t> keys = arblex::titleClickKeys(arblex::vga().textMemory, row, column);
    const size_t count = std::min(keys.size(), std::size(out) - 1);
    out[0] = static_cast<int>(count);
    std::copy(keys.begin(), keys.begin() + static_cast<long>(count), out + 1);
    return out;
}

// What screen `screen`'s art shows (0-12 the articles, 13 the menu, 14 the
// closing screen), UTF-8; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* arblex_art_description(int screen) {
    static std::string words;
    words = arblex::artDescription(screen);
    return words.c_str();
}

// The article the viewer shows, or last showed.
EMSCRIPTEN_KEEPALIVE int arblex_article() {
    return arblex::shownArticle();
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
