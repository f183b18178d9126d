// What the page's script calls: keys in, samples and the display out. The
// display is read straight from the virtual VGA's memory at each animation frame.
#include <emscripten.h>

#include <cstdint>

#include "dos/keyboard.h"
#include "host/web/web_audio.h"
#include "host/web/web_waiter.h"
#include "pc/cp437.h"
#include "pc/vga.h"

extern "C" {

// One DOS key code; an extended key is two calls, 0 then its scan code.
EMSCRIPTEN_KEEPALIVE void arblex_key(int code) {
    arblex::queueKeyCode(static_cast<uint8_t>(code));
}

// 4000 bytes: 80x25 cells of character and attribute.
EMSCRIPTEN_KEEPALIVE const uint8_t* arblex_text_memory() {
    return arblex::vga().textMemory;
}

// 768 bytes: 256 entries of red, green and blue, 6 bits each.
EMSCRIPTEN_KEEPALIVE const uint8_t* arblex_dac() {
    return arblex::vga().dac;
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
